/*
 * Builds the Japanese message that says how many old steps were dropped.
 */
#include "history_notice.h"

namespace unveil {

std::string forgottenStepsText(std::size_t steps) {
  return "メモリーの上限に達したため、古い操作 " + std::to_string(steps) +
         " 回分は元に戻せなくなりました。";
}

}  // namespace unveil
