#include "file_processing.h"

#include <new>

#include "actions.h"
#include "extended.h"
#include "failure_text.h"
#include "format_registry.h"
#include "number_text.h"
#include "panel_fields.h"
#include "picture_files.h"
#include "plain_window.h"
#include "streaming_inversion.h"

namespace unveil {
namespace {

// The window's fields and slots for one file.
struct PlainWindow {
  explicit PlainWindow(const Picture& loaded) : pictures(loaded) {}

  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures;
  // Options are typed with "." whatever the locale.
  ActionContext context{fields, swatches, pictures, "."};
};

std::array<std::int32_t, 3> readRow(const TextFields& fields, Field first) {
  std::array<std::int32_t, 3> values{};
  for (int channel = 0; channel < 3; ++channel) {
    values[channel] = StrToInt(fields.text(fieldAfter(first, channel)));
  }
  return values;
}

// The finder fills both points; the texts given on the command line are
// then typed over the fields.
void placePoints(ActionContext& context, const Settings& settings) {
  if (needsFinder(settings))
    findWhiteAndBlackPoints(context, panelFieldsOf(settings.operation).panel);
  typeSettings(context.fields, settings);
}

void invert(ActionContext& context, const Settings& settings) {
  for (int press = 0; press < settings.passes; ++press) {
    if (settings.operation == Operation::Additive) {
      runAdditiveInversion(context, settings.curve);
    } else {
      runMultiplicativeInversion(context, settings.curve);
    }
  }
}

PanelReading readPanel(const TextFields& fields, Operation operation) {
  const PanelFields panel = panelFieldsOf(operation);
  PanelReading reading;
  reading.white = readRow(fields, panel.firstWhite);
  reading.black = readRow(fields, panel.firstBlack);
  if (operation == Operation::Find) return reading;
  reading.transparency = fields.text(panel.transparency);
  for (int channel = 0; channel < 3; ++channel) {
    reading.colour[channel] = StrToInt(fields.text(panel.colour[channel]));
  }
  return reading;
}

FileOutcome failed(const std::string& message) {
  FileOutcome outcome;
  outcome.failureText = errorBoxText(message);
  return outcome;
}

}  // namespace

FileOutcome processFile(const FileTask& task, const Settings& settings) {
  // Each file starts from the arithmetic state the engine expects, also on a
  // worker thread and after another file's arithmetic failure.
  establishNumericEnvironment();
  try {
    {
      PlainTextFields fields;
      PlainSwatches swatches;
      if (processJpegByBands(task, settings, fields, swatches)) {
        FileOutcome outcome;
        outcome.succeeded = true;
        outcome.reading = readPanel(fields, settings.operation);
        return outcome;
      }
    }
    // The whole picture in memory: read, find the points, invert, write.
    PlainWindow window(readPictureFile(task.input));
    placePoints(window.context, settings);
    if (settings.operation != Operation::Find) {
      invert(window.context, settings);
      writePictureFile(task.output, *formatForOutputName(task.output),
                       window.pictures.picture(Slot::Image1));
    }
    FileOutcome outcome;
    outcome.succeeded = true;
    outcome.reading = readPanel(window.fields, settings.operation);
    return outcome;
  } catch (const Failure& failure) {
    return failed(failure.what());
  } catch (const std::bad_alloc&) {
    return failed(outOfMemoryMessage());
  } catch (const std::exception& fault) {
    return failed(fault.what());
  }
}

}  // namespace unveil
