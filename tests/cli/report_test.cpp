/*
 * Checks the exact text the report functions return for one file: the JSON line, the readable
 * line, and the failure and skipped lines. Each test fills a Settings and a FileOutcome by hand,
 * passes them with an input and an output name, and compares the returned string or its parsed
 * JSON. The settings pick the form: with neither an inversion nor a recipe only the points are
 * given, an inversion adds the values of its press, and a recipe gives a list of presses.
 */
#include "report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "additive_inversion.h"
#include "multiplicative_inversion.h"

namespace unveil {
namespace {

// All ten numbers differ, so a swapped channel, or white taken for black, shows in the expected
// texts.
PanelReading aReading() {
  PanelReading reading;
  reading.white = {230, 220, 200};
  reading.black = {40, 50, 60};
  reading.transparency = 77;
  reading.colour = {86, 104, 123};
  return reading;
}

// A file that succeeded with the reading and nothing else.
FileOutcome outcomeOf(const PanelReading& reading) {
  FileOutcome outcome;
  outcome.succeeded = true;
  outcome.reading = reading;
  return outcome;
}

// Both metadata lists and the warning are filled so that the optional keys appear too.
TEST(Report, InversionJsonHasEveryKeyInOrder) {
  Settings settings;
  settings.inversion = &kMultiplicativeInversion;
  settings.curve = CurveKind::Measured;
  settings.passes = 2;
  FileOutcome outcome;
  outcome.reading = aReading();
  outcome.keptMetadata = {"exif", "icc"};
  outcome.droppedMetadata = {{"comment", "PNG has no place for it"}};
  outcome.warning = "a doubt";
  const std::string line = jsonLine({"in.jpg", "out.png"}, settings, outcome);
  // A line break inside the object would split it for a reader that takes one object per line.
  EXPECT_EQ(line.find('\n'), std::string::npos);
  // ordered_json keeps the keys as the text has them. Plain json sorts them by name, which would
  // put "black" first and hide the written order.
  const nlohmann::ordered_json object = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"input", "output", "op", "curve", "white", "black",
                                            "transparency", "colour", "passes", "metadata",
                                            "dropped", "warning"}));
  EXPECT_EQ(object["metadata"], nlohmann::ordered_json::parse(R"(["exif","icc"])"));
  // Objects of ordered_json compare in key order, so "kind" must also come before "why".
  EXPECT_EQ(object["dropped"], nlohmann::ordered_json::parse(
                                   R"([{"kind":"comment","why":"PNG has no place for it"}])"));
  EXPECT_EQ(object["warning"], "a doubt");
  EXPECT_EQ(object["input"], "in.jpg");
  EXPECT_EQ(object["output"], "out.png");
  EXPECT_EQ(object["op"], "multiplicative");
  EXPECT_EQ(object["curve"], "measured");
  EXPECT_EQ(object["white"], nlohmann::ordered_json::parse("[230,220,200]"));
  EXPECT_EQ(object["black"], nlohmann::ordered_json::parse("[40,50,60]"));
  // A number, as every other number of the report.
  EXPECT_EQ(object["transparency"], 77);
  EXPECT_EQ(object["colour"], nlohmann::ordered_json::parse("[86,104,123]"));
  EXPECT_EQ(object["passes"], 2);
}

// The reading holds a transparency and a colour as well, yet neither may appear. The whole object
// is compared, so one extra key, such as an empty "output", fails the test.
TEST(Report, FindJsonHasThePointsOnly) {
  const nlohmann::json object =
      nlohmann::json::parse(jsonLine({"in.jpg", ""}, Settings{}, outcomeOf(aReading())));
  EXPECT_EQ(object, nlohmann::json::parse(
                        R"({"input":"in.jpg","white":[230,220,200],"black":[40,50,60]})"));
}

TEST(Report, NamesWithQuotesAndJapaneseSurviveTheJson) {
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  const std::string input = "写真 \"夕焼け\" \\ 1.jpg";
  const std::string output = "出力/'結果'.png";
  const nlohmann::json object =
      nlohmann::json::parse(jsonLine({input, output}, settings, outcomeOf(aReading())));
  EXPECT_EQ(object["input"], input);
  EXPECT_EQ(object["output"], output);
  // Bytes that are not UTF-8 (a Linux name may hold any) are replaced, not fatal.
  const std::string broken = "bad\xff.jpg";
  // By default nlohmann throws when it dumps a string that is not UTF-8. The byte FF never occurs
  // in UTF-8, so it alone becomes U+FFFD, the bytes EF BF BD, and the text around it stays.
  const nlohmann::json replaced =
      nlohmann::json::parse(jsonLine({broken, ""}, Settings{}, outcomeOf(aReading())));
  EXPECT_EQ(replaced["input"], "bad\xEF\xBF\xBD.jpg");
}

// apply gives each press as the inversions give theirs, in both forms; a
// recipe of one step says "step".
TEST(Report, ApplyGivesEachPress) {
  Settings settings;
  // Three steps against two presses below: "steps" must be counted from the recipe, not from the
  // presses. The steps' content is left at its defaults.
  settings.recipe = std::make_shared<Recipe>(Recipe{std::vector<RecipeStep>(3)});
  FileOutcome outcome;
  // Gives the "depth" key and the "(16 bits)" of the readable line; the default outcome at the end
  // of this test shows neither.
  outcome.reading.bits = 16;
  outcome.presses = {
      {"additive", CurveKind::Srgb, {230, 220, 210}, {20, 30, 40}, 40, {1, 2, 3}},
      {"multiplicative", CurveKind::Measured, {250, 250, 250}, {0, 0, 0}, 97, {4, 5, 6}}};
  outcome.keptMetadata = {"exif"};
  // Reaches the JSON only, like the kept metadata: the readable line expected below ends without
  // either.
  outcome.warning = "press 2: a doubt";
  const nlohmann::ordered_json object =
      nlohmann::ordered_json::parse(jsonLine({"in.tif", "out.tif"}, settings, outcome));
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"input", "output", "op", "steps", "depth", "presses",
                                            "metadata", "warning"}));
  EXPECT_EQ(object["presses"], nlohmann::ordered_json::parse(
                                   R"([{"op":"additive","curve":"srgb","white":[230,220,210],)"
                                   R"("black":[20,30,40],"transparency":40,"colour":[1,2,3]},)"
                                   R"({"op":"multiplicative","curve":"measured",)"
                                   R"("white":[250,250,250],"black":[0,0,0],"transparency":97,)"
                                   R"("colour":[4,5,6]}])"));
  // Presses are numbered from 1 and joined by semicolons, each with its own curve and points.
  EXPECT_EQ(readableLine({"in.tif", "out.tif"}, settings, outcome),
            "in.tif -> out.tif: the recipe's 3 steps applied (16 bits); press 1: transparency 40, "
            "colour 1,2,3 (additive, srgb, white 230,220,210, black 20,30,40); press 2: "
            "transparency 97, colour 4,5,6 (multiplicative, measured, white 250,250,250, black "
            "0,0,0)");
  settings.recipe = std::make_shared<Recipe>(Recipe{std::vector<RecipeStep>(1)});
  EXPECT_EQ(readableLine({"in.jpg", "out.jpg"}, settings, FileOutcome{}),
            "in.jpg -> out.jpg: the recipe's 1 step applied");
}

// The first case leaves curve and passes unset, so "srgb" and "passes 1" are the defaults of
// Settings. An empty output drops the arrow and its name, and a failure line names the input only.
TEST(Report, ReadableLinesAndFailureLines) {
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  EXPECT_EQ(readableLine({"in.jpg", "out.jpg"}, settings, outcomeOf(aReading())),
            "in.jpg -> out.jpg: transparency 77, colour 86,104,123 (additive, srgb, white "
            "230,220,200, black 40,50,60, passes 1)");
  EXPECT_EQ(readableLine({"in.jpg", ""}, Settings{}, outcomeOf(aReading())),
            "in.jpg: white 230,220,200, black 40,50,60");
  EXPECT_EQ(failureLine({"a b.jpg", "x.png"}, "JPEG エラー #53."),
            "unveil-cli: a b.jpg: JPEG エラー #53.");
}

// A failed file's object names the output it would have written, as a
// succeeding one does; find writes none.
TEST(Report, FailureJsonNamesTheOutputWhenThereIsOne) {
  EXPECT_EQ(jsonFailureLine({"in.jpg", "out/in.png"}, "JPEG エラー #53."),
            R"({"input":"in.jpg","output":"out/in.png","error":"JPEG エラー #53."})");
  EXPECT_EQ(jsonFailureLine({"in.jpg", ""}, "JPEG エラー #53."),
            R"({"input":"in.jpg","error":"JPEG エラー #53."})");
}

// The transparency is written as a number, beyond 100 and beyond 32 bits
// too, as the window's field shows its digits.
TEST(Report, TransparencyIsAJsonNumber) {
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  // The last value is 2^53 + 1, which a double cannot hold: on a way through one it would come out
  // ending in 992.
  for (const std::int64_t transparency : {std::int64_t{0}, std::int64_t{47}, std::int64_t{62652976},
                                          std::int64_t{9'007'199'254'740'993}}) {
    PanelReading reading = aReading();
    reading.transparency = transparency;
    const std::string line = jsonLine({"in.jpg", "out.jpg"}, settings, outcomeOf(reading));
    // Searches the text itself, since parsing could hide the form: quotes, a decimal point or an
    // exponent would break the match between colon and comma.
    EXPECT_NE(line.find(",\"transparency\":" + std::to_string(transparency) + ","),
              std::string::npos)
        << line;
  }
}

// outcomeOf sets no warning, so the one expected here comes from the settings and the
// transparency. The additive limit is 100 itself: 99 gives none, 100 and 240 do.
TEST(Report, AnEstimateThatRemovesNothingCarriesAWarning) {
  Settings additive;
  additive.inversion = &kAdditiveInversion;
  Settings multiplicative;
  multiplicative.inversion = &kMultiplicativeInversion;
  const struct {
    const char* name;
    // A reference may hold the last row's temporary Settings{} because braced aggregate
    // initialisation extends its life to that of the array.
    const Settings& settings;
    std::int64_t transparency;
    bool warned;
  } cases[] = {
      {"additive 99", additive, 99, false},
      {"additive 100", additive, 100, true},
      {"additive above 100", additive, 240, true},
      {"multiplicative 100", multiplicative, 100, true},
      {"find never", Settings{}, 100, false},
  };
  for (const auto& c : cases) {
    PanelReading reading = aReading();
    reading.transparency = c.transparency;
    const nlohmann::json object =
        nlohmann::json::parse(jsonLine({"in.jpg", "out.jpg"}, c.settings, outcomeOf(reading)));
    const std::string line = readableLine({"in.jpg", "out.jpg"}, c.settings, outcomeOf(reading));
    EXPECT_EQ(object.contains("warning"), c.warned) << c.name;
    // When warned, the first semicolon of the line must be the one that opens the warning;
    // otherwise the phrase must be absent.
    EXPECT_EQ(line.find("; warning: transparency "), c.warned ? line.find(';') : std::string::npos)
        << c.name << ": " << line;
    if (c.warned) {
      // Both forms must carry the same warning text, and it has to name the --clip option.
      const std::string warning = object["warning"];
      EXPECT_NE(line.find(warning), std::string::npos) << c.name;
      EXPECT_NE(warning.find("--clip"), std::string::npos) << c.name;
    }
  }
}

// The JSON is compared parsed, so "skipped" must be a boolean, while key order is not checked
// here.
TEST(Report, SkippedFilesSaySo) {
  EXPECT_EQ(skippedReadableLine({"in.jpg", "out/in.jpg"}),
            "in.jpg -> out/in.jpg: skipped, the output exists");
  EXPECT_EQ(nlohmann::json::parse(skippedJsonLine({"in.jpg", "out/in.jpg"})),
            nlohmann::json::parse(R"({"input":"in.jpg","output":"out/in.jpg","skipped":true})"));
}

}  // namespace
}  // namespace unveil
