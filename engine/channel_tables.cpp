#include "channel_tables.h"

#include "power.h"

namespace unveil {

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
    for (std::int32_t value = 0; value <= channelMaximum; ++value) {
      try {
        const StoredDouble linear = formulas.toLinear(channel, value);
        try {
          table.result[value] = static_cast<std::uint16_t>(
              clampChannel(formulas.solve(channel, linear), channelMaximum));
        } catch (...) {
          table.solveFailure[value] = std::current_exception();
        }
      } catch (...) {
        table.linearFailure[value] = std::current_exception();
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
