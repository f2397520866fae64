#pragma once

// One walk over the samples of a band of rows (band_layout.h) for every
// reader of them: the point finder's extremes and histograms, the area
// measure, the block means and the whole-picture press's search for its
// first failing pixel. The layout is dispatched once per band into a
// compile-time form (sample type, colour channels, alpha), and the reader
// is handed the band's rows in that form, so that its inner loop sees a
// fixed sample type and stride and keeps only its own arithmetic.
//
// A palette is read through its greys, looked up once per band: its form
// says that its samples are indices (kIndexed), and a run gives each
// index's grey as the sample's value, in the reader's own loop, so no
// reader sees the palette. A palette whose greys are its indices is read as
// the plain greys it is. The mapping, which writes indices back, takes the
// form of the samples as stored (withStoredForm) and keeps its palette in
// its tables.

#include <array>
#include <cstddef>
#include <cstdint>

#include "band_layout.h"
#include "packed_color.h"

namespace unveil {

template <typename SampleType, int ColourChannels, bool Alpha, bool Indexed = false>
struct SampleForm {
  using Sample = SampleType;
  static constexpr int kColourChannels = ColourChannels;
  static constexpr bool kGrey = ColourChannels == 1;
  static constexpr bool kAlpha = Alpha;
  static constexpr std::size_t kSamplesPerPixel = ColourChannels + (Alpha ? 1 : 0);
  // The samples are a palette's indices, their values its greys.
  static constexpr bool kIndexed = Indexed;
};

// What a palette's indices are read as.
using PaletteForm = SampleForm<std::uint8_t, 1, false, true>;

// One row's pixels in one form, from `samples`; `y` is the row within the
// band walked. For indices, `greys` holds the grey of each.
template <typename Form>
struct SampleRun {
  using Sample = typename Form::Sample;
  const Sample* samples;
  std::size_t pixels;
  std::int32_t y;
  const std::uint8_t* greys = nullptr;

  const Sample* pixel(std::size_t x) const { return samples + x * Form::kSamplesPerPixel; }
  // Channel 0, 1 or 2 of the pixel: a grey in all three; alpha never.
  std::int32_t value(std::size_t x, int channel) const {
    const Sample sample = pixel(x)[Form::kGrey ? 0 : channel];
    if constexpr (Form::kIndexed) return greys[sample];
    return sample;
  }
  Channels colour(std::size_t x) const { return {value(x, 0), value(x, 1), value(x, 2)}; }
};

// The rows of a band in one form, a run a row, for a range-for: columns
// firstColumn … firstColumn + columns − 1 of each row.
template <typename FormType>
class SampleRows {
 public:
  using Form = FormType;
  using Sample = typename Form::Sample;

  SampleRows(const BandView& view, std::int32_t firstColumn, std::int32_t columns,
             const std::uint8_t* greys = nullptr)
      : view_(view),
        firstColumn_(static_cast<std::size_t>(firstColumn)),
        columns_(static_cast<std::size_t>(columns)),
        greys_(greys) {}

  std::int32_t height() const { return view_.height; }
  std::size_t columns() const { return columns_; }

  SampleRun<Form> run(std::int32_t y) const {
    const auto* row =
        reinterpret_cast<const Sample*>(view_.row(y)) + firstColumn_ * Form::kSamplesPerPixel;
    return {row, columns_, y, greys_};
  }

  class Iterator {
   public:
    Iterator(const SampleRows& rows, std::int32_t y) : rows_(&rows), y_(y) {}
    SampleRun<Form> operator*() const { return rows_->run(y_); }
    Iterator& operator++() {
      ++y_;
      return *this;
    }
    bool operator!=(const Iterator& other) const { return y_ != other.y_; }

   private:
    const SampleRows* rows_;
    std::int32_t y_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, view_.height}; }

 private:
  const BandView& view_;
  std::size_t firstColumn_;
  std::size_t columns_;
  const std::uint8_t* greys_;
};

namespace sample_walk {

template <typename Sample, typename Action>
decltype(auto) withChannels(const BandLayout& layout, Action&& action) {
  if (layout.grey()) {
    if (layout.alpha) return action(SampleForm<Sample, 1, true>{});
    return action(SampleForm<Sample, 1, false>{});
  }
  if (layout.alpha) return action(SampleForm<Sample, 3, true>{});
  return action(SampleForm<Sample, 3, false>{});
}

}  // namespace sample_walk

// action(Form{}) for the form of the layout's samples as stored (a
// palette's indices as 8-bit grey), returning what it returns.
template <typename Action>
decltype(auto) withStoredForm(const BandLayout& layout, Action&& action) {
  if (layout.bits == 16) return sample_walk::withChannels<std::uint16_t>(layout, action);
  return sample_walk::withChannels<std::uint8_t>(layout, action);
}

// reader(rows) once, with the SampleRows of columns firstColumn …
// firstColumn + columns − 1 of every row of the view, in the form of its
// colour samples (a palette's indices read as their greys).
template <typename Reader>
void walkSamples(const BandView& view, std::int32_t firstColumn, std::int32_t columns,
                 Reader&& reader) {
  if (!view.layout.palette.empty()) {
    const std::array<std::uint8_t, 256> greys = greysOf(view.layout.palette);
    bool indicesAreGreys = view.layout.palette.size() == greys.size();
    for (std::size_t index = 0; index < greys.size() && indicesAreGreys; ++index)
      indicesAreGreys = greys[index] == index;
    if (!indicesAreGreys) {
      reader(SampleRows<PaletteForm>(view, firstColumn, columns, greys.data()));
      return;
    }
  }
  withStoredForm(view.layout, [&](auto form) {
    reader(SampleRows<decltype(form)>(view, firstColumn, columns));
  });
}

// Every pixel of the view.
template <typename Reader>
void walkSamples(const BandView& view, Reader&& reader) {
  walkSamples(view, 0, view.width, reader);
}

}  // namespace unveil
