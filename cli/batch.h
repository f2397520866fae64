#pragma once

// Running the files of a batch on several threads while reporting them in
// the order they were given.

#include <cstddef>
#include <functional>

namespace unveil {

// Calls work(i) for every i in 0 … count − 1 on up to `jobs` worker threads
// (at least one; where no thread can be started, on the calling thread
// alone), each holding a core of processCores() while it works. On the calling thread, calls
// finished(n) whenever the number n of completed items grows, and deliver(i) for each i in
// increasing order as soon as item i and every item before it are complete. work must not throw;
// deliver and finished may. Returns when every item is delivered.
void runInOrder(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                const std::function<void(std::size_t)>& deliver,
                const std::function<void(std::size_t)>& finished);

}  // namespace unveil
