#include "channel_tables.h"

#include <cstring>
#include <exception>
#include <typeinfo>

#include "power.h"

namespace unveil {
namespace {

// The failures of neighbouring values are mostly one failure (a division
// by zero for every value, say): one exception kept stands for each run of
// equal ones, so that a table whose every value fails holds a few
// exceptions rather than one per value (196,608 at 16 bits, tens of
// megabytes, which under a small address space left no memory to throw
// even std::bad_alloc with).
class FailureRun {
 public:
  // The current exception, or the kept one equal to it (same type, same
  // text).
  std::exception_ptr keep() {
    try {
      throw;
    } catch (const std::exception& failure) {
      if (kept_ && type_ != nullptr && *type_ == typeid(failure) &&
          std::strcmp(text_, failure.what()) == 0)
        return kept_;
      kept_ = std::current_exception();
      type_ = &typeid(failure);
      text_ = failure.what();
    } catch (...) {
      kept_ = std::current_exception();
      type_ = nullptr;
    }
    return kept_;
  }

 private:
  std::exception_ptr kept_;
  // Of the kept exception, which keeps them alive.
  const std::type_info* type_ = nullptr;
  const char* text_ = nullptr;
};

}  // namespace

ChannelTables ChannelTables::build(const ChannelFormulas& formulas, std::int32_t channelMaximum) {
  ChannelTables tables;
  tables.channelMaximum = channelMaximum;
  const std::size_t count = static_cast<std::size_t>(channelMaximum) + 1;
  for (int channel = 0; channel < 3; ++channel) {
    ChannelTable& table = tables.channels[channel];
    table.result.assign(count, 0);
    table.linearFailure.assign(count, nullptr);
    table.solveFailure.assign(count, nullptr);
    table.fails.assign(count, 0);
    FailureRun linearFailures;
    FailureRun solveFailures;
    for (std::int32_t value = 0; value <= channelMaximum; ++value) {
      try {
        const StoredDouble linear = formulas.toLinear(channel, value);
        try {
          table.result[value] = static_cast<std::uint16_t>(
              clampChannel(formulas.solve(channel, linear), channelMaximum));
        } catch (...) {
          table.solveFailure[value] = solveFailures.keep();
        }
      } catch (...) {
        table.linearFailure[value] = linearFailures.keep();
      }
      table.fails[value] = table.linearFailure[value] || table.solveFailure[value];
      table.anyFails = table.anyFails || table.fails[value];
    }
  }
  return tables;
}

std::exception_ptr ChannelTables::failureOf(const Channels& pixel) const {
  const std::int32_t values[3] = {pixel.R, pixel.G, pixel.B};
  for (int channel = 0; channel < 3; ++channel) {
    if (channels[channel].linearFailure[values[channel]])
      return channels[channel].linearFailure[values[channel]];
  }
  for (int channel = 0; channel < 3; ++channel) {
    if (channels[channel].solveFailure[values[channel]])
      return channels[channel].solveFailure[values[channel]];
  }
  return nullptr;
}

}  // namespace unveil
