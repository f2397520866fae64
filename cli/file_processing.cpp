#include "file_processing.h"

#include <new>
#include <optional>

#include "actions.h"
#include "extended.h"
#include "failure_text.h"
#include "number_text.h"
#include "picture_file.h"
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

// Where an operation's panel keeps its numbers. find reads the additive
// panel; both finders give the same points.
struct PanelFields {
  Panel panel;
  Field firstWhite;
  Field firstBlack;
  Field transparency;
  std::array<Field, 3> colour;
};

PanelFields panelFieldsOf(Operation operation) {
  if (operation == Operation::Multiplicative) {
    return {Panel::Multiplicative,
            Field::Edit14,
            Field::Edit17,
            Field::Edit20,
            {Field::Edit8, Field::Edit9, Field::Edit13}};
  }
  return {Panel::Additive,
          Field::Edit5,
          Field::Edit10,
          Field::Edit4,
          {Field::Edit1, Field::Edit2, Field::Edit3}};
}

Field fieldAfter(Field field, int offset) {
  return static_cast<Field>(static_cast<int>(field) + offset);
}

void typeRow(TextFields& fields, Field first, const std::optional<FieldTexts>& texts) {
  if (!texts) return;
  for (int channel = 0; channel < 3; ++channel) {
    fields.setText(fieldAfter(first, channel), (*texts)[channel]);
  }
}

std::array<std::int32_t, 3> readRow(const TextFields& fields, Field first) {
  std::array<std::int32_t, 3> values{};
  for (int channel = 0; channel < 3; ++channel) {
    values[channel] = StrToInt(fields.text(fieldAfter(first, channel)));
  }
  return values;
}

// The finder fills both points; a point given on the command line then
// replaces what it found, as a user typing over the finder's numbers would.
void placePoints(ActionContext& context, const Settings& settings) {
  const PanelFields panel = panelFieldsOf(settings.operation);
  if (!settings.white || !settings.black) findWhiteAndBlackPoints(context, panel.panel);
  typeRow(context.fields, panel.firstWhite, settings.white);
  typeRow(context.fields, panel.firstBlack, settings.black);
}

void invert(ActionContext& context, const Settings& settings) {
  typeRow(context.fields, Field::Edit21, settings.gamma);
  typeRow(context.fields, Field::Edit24, settings.maxLuminance);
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
      writePictureFile(task.output, outputFormatFor(task.output).value(),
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
