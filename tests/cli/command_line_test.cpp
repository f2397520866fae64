/*
 * Checks what parseCommandLine makes of argument lists, most of them written as one line and cut
 * up by split. Lines that ask for a run go through planOf, which hands back the Plan to compare;
 * lines to be refused call the parser directly and look at the UsageError it throws. The second
 * argument of the parser is the number of cores, from which the default for jobs comes. The
 * pictures named are not made, and the disk is used just for recipe files.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "additive_inversion.h"
#include "file_bytes.h"
#include "multiplicative_inversion.h"
#include "temporary_folder.h"

namespace unveil {
namespace {

// Cuts at runs of white space and knows no quoting, so an argument that holds a space or is empty
// has to be given to the parser as a list instead. An empty line gives no arguments at all.
std::vector<std::string> split(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> arguments;
  for (std::string word; words >> word;) arguments.push_back(word);
  return arguments;
}

// Passes 6 as the number of cores, which the test of the defaults expects back as jobs. A wrong
// request is noted but the plan is still returned, so the caller's own checks run too; a
// UsageError is not caught and fails the test.
Plan planOf(const std::string& line) {
  const CommandLine commandLine = parseCommandLine(split(line), 6);
  EXPECT_EQ(commandLine.request, CommandLine::Request::Run) << line;
  return commandLine.plan;
}

TEST(CommandLine, DefaultsLeaveTheFieldsToTheWindowAndTheFinder) {
  const Plan plan = planOf("additive in.jpg out.png");
  // Compares addresses: the plan points at the one shared inversion object and holds no copy of
  // it.
  EXPECT_EQ(plan.settings.inversion, &kAdditiveInversion);
  EXPECT_EQ(plan.settings.curve, CurveKind::Srgb);
  // Each of these is unset, not zero, when its option is missing, so that a value given can be
  // told from none.
  EXPECT_FALSE(plan.settings.white || plan.settings.black || plan.settings.gamma ||
               plan.settings.maxLuminance);
  EXPECT_EQ(plan.settings.passes, 1);
  EXPECT_FALSE(plan.json);
  EXPECT_EQ(plan.jobs, 6u);
  ASSERT_EQ(plan.files.size(), 1u);
  EXPECT_EQ(plan.files[0].input, "in.jpg");
  EXPECT_EQ(plan.files[0].output, "out.png");
  // No core count known: one file at a time.
  EXPECT_EQ(parseCommandLine(split("find a.jpg"), 0).plan.jobs, 1u);
}

TEST(CommandLine, OptionsBecomeRowTextsUnchanged) {
  // Given as a list because the value of --white holds a space, at which split would cut it.
  const CommandLine commandLine =
      parseCommandLine({"multiplicative", "--curve", "measured", "--white", "$FF, 0x1F,007",
                        "--black=-5,,x", "--gamma", "2.2,1e0, .5", "--max-luminance", "1,2,3",
                        "--passes", "3", "--jobs", "2", "--json", "in.png", "out.jpeg"},
                       4);
  const Settings& settings = commandLine.plan.settings;
  EXPECT_EQ(settings.inversion, &kMultiplicativeInversion);
  EXPECT_EQ(settings.curve, CurveKind::Measured);
  // Values are cut at the commas and nowhere else: the space before 0x1F stays, and neither the $
  // form nor the leading zeros are turned into numbers yet.
  EXPECT_EQ(settings.white, (RowTexts{"$FF", " 0x1F", "007"}));
  // Written with =, a value may begin with a dash without being taken for an option. Two commas in
  // a row leave an empty middle text, so there are still three.
  EXPECT_EQ(settings.black, (RowTexts{"-5", "", "x"}));
  EXPECT_EQ(settings.gamma, (RowTexts{"2.2", "1e0", " .5"}));
  EXPECT_EQ(settings.maxLuminance, (RowTexts{"1", "2", "3"}));
  EXPECT_EQ(settings.passes, 3);
  // 1000 is the largest count allowed; the test of bad usage has 1001 refused.
  EXPECT_EQ(parseCommandLine(split("additive --passes 1000 a.jpg b.jpg"), 1).plan.settings.passes,
            1000);
  // The largest 16-bit value is typed as it is; a text that is no integer
  // is left to the press, which fails the file with the window's message.
  EXPECT_EQ(planOf("additive --white 65535,$FFFF,abc a.jpg b.jpg").settings.white,
            (RowTexts{"65535", "$FFFF", "abc"}));
  // The option wins over the 4 cores passed to the parser.
  EXPECT_EQ(commandLine.plan.jobs, 2u);
  EXPECT_TRUE(commandLine.plan.json);
}

TEST(CommandLine, OutDirKeepsEachInputsFileName) {
  const Plan plan = planOf("additive --out-dir results a/one.jpg b/two.PNG three.jpeg");
  ASSERT_EQ(plan.files.size(), 3u);
  // The input's folder is dropped and its file name kept letter for letter, .PNG in capitals
  // included.
  EXPECT_EQ(plan.files[0].output, "results/one.jpg");
  EXPECT_EQ(plan.files[1].output, "results/two.PNG");
  EXPECT_EQ(plan.files[2].output, "results/three.jpeg");
  EXPECT_EQ(plan.files[1].input, "b/two.PNG");

  const Plan find = planOf("find --json x.jpg y.jpg");
  ASSERT_EQ(find.files.size(), 2u);
  // find inverts nothing, which a null inversion stands for; code that uses the pointer has to
  // expect that.
  EXPECT_EQ(find.settings.inversion, nullptr);
  EXPECT_TRUE(find.json);
}

TEST(CommandLine, OutputsClipQualityAndMemory) {
  const Plan defaults = planOf("additive --out-dir out a.jpg");
  EXPECT_TRUE(defaults.settings.clip.none());
  EXPECT_EQ(defaults.settings.quality, 100);
  EXPECT_FALSE(defaults.settings.inPlace || defaults.settings.skipExisting);
  // 0 means that no --memory was given. It cannot be confused with a typed value, since --memory 0
  // is refused.
  EXPECT_EQ(defaults.memoryLimit, 0u);
  EXPECT_EQ(defaults.outDir, "out");
  EXPECT_EQ(planOf("additive a.jpg b.jpg").outDir, "");

  const Plan plan = planOf(
      "multiplicative --clip 12.3456 --quality 1 --in-place --skip-existing --memory 3g a.jpg "
      "a.jpg");
  // --clip is a percentage with up to four decimals, held as a whole number of millionths: 1
  // percent is 10,000, so 12.3456 becomes 123,456 with no rounding.
  EXPECT_EQ(plan.settings.clip.perMillion, 123'456);
  EXPECT_EQ(plan.settings.quality, 1);
  EXPECT_TRUE(plan.settings.inPlace);
  EXPECT_TRUE(plan.settings.skipExisting);
  // The suffix counts in powers of 1024 and may be a small letter: 3g is 3 x 2^30 = 3,221,225,472
  // bytes, more than 32 bits hold, hence the ull.
  EXPECT_EQ(plan.memoryLimit, 3ull << 30);

  // Covers both ends of the range: 0.0001 is the smallest step, one millionth, and 49.9999 the
  // largest value. 50 and 0.00001 lie just outside and are refused in the test of bad usage.
  const struct {
    const char* clip;
    std::int64_t perMillion;
  } clips[] = {{"0", 0}, {"0.5", 5'000}, {"1", 10'000}, {"0.0001", 1}, {"49.9999", 499'999}};
  for (const auto& c : clips) {
    EXPECT_EQ(planOf(std::string("find --clip ") + c.clip + " a.jpg").settings.clip.perMillion,
              c.perMillion)
        << c.clip;
  }
  // Without a suffix the number is in bytes: 1,048,576 is 2^20.
  EXPECT_EQ(planOf("find --memory 1048576 a.jpg").memoryLimit, 1u << 20);
  EXPECT_EQ(planOf("find --memory 512M a.jpg").memoryLimit, 512u << 20);
}

TEST(CommandLine, DoubleDashEndsTheOptionsAnywhere) {
  // Only the first -- ends the options: whatever follows is a name, even --help or a second --. A
  // leading -- does not stop the command from being read, so "-- find --version" finds points in a
  // file called --version. For find the output of each task is empty.
  const struct {
    const char* line;
    std::vector<FileTask> files;
    bool json;
  } cases[] = {
      {"additive in.jpg -- -out.jpg", {{"in.jpg", "-out.jpg"}}, false},
      {"additive --json -- --help -out.jpg", {{"--help", "-out.jpg"}}, true},
      {"multiplicative in.jpg out.jpg --", {{"in.jpg", "out.jpg"}}, false},
      {"find a.jpg -- --json -- -b.jpg",
       {{"a.jpg", ""}, {"--json", ""}, {"--", ""}, {"-b.jpg", ""}},
       false},
      {"-- find --version", {{"--version", ""}}, false},
      {"additive --out-dir out -- -a.jpg", {{"-a.jpg", "out/-a.jpg"}}, false},
  };
  for (const auto& c : cases) {
    const Plan plan = planOf(c.line);
    // Stops the test when the counts differ, since the loop below uses the index on both lists.
    ASSERT_EQ(plan.files.size(), c.files.size()) << c.line;
    for (std::size_t index = 0; index < c.files.size(); ++index) {
      EXPECT_EQ(plan.files[index].input, c.files[index].input) << c.line;
      EXPECT_EQ(plan.files[index].output, c.files[index].output) << c.line;
    }
    EXPECT_EQ(plan.json, c.json) << c.line;
  }
}

TEST(CommandLine, ADashIsAStandardStreamAndFormatChoosesTheOutputsFormat) {
  const Plan piped = planOf("additive --format png - -");
  ASSERT_EQ(piped.files.size(), 1u);
  EXPECT_EQ(piped.files[0].input, "-");
  EXPECT_EQ(piped.files[0].output, "-");
  EXPECT_EQ(piped.settings.outputFormat->name(), "PNG");
  // Any name will do once the format is given; without it, the name decides.
  EXPECT_EQ(planOf("multiplicative --format jpeg a.png result").settings.outputFormat->name(),
            "JPEG");
  // Null means that no format was asked for, which is why the lines above may follow the pointer
  // and this one just compares it.
  EXPECT_EQ(planOf("additive a.png b.jpg").settings.outputFormat, nullptr);
  // find writes no picture, so a dash as its input needs no --format.
  EXPECT_EQ(planOf("find -").files[0].input, "-");
}

TEST(CommandLine, FormatIsNamedInAnyCase) {
  const struct {
    const char* value;
    const char* format;
  } cases[] = {{"PNG", "PNG"}, {"Jpeg", "JPEG"}, {"tIfF", "TIFF"}, {"jpeg", "JPEG"}};
  for (const auto& c : cases) {
    const Plan plan = planOf(std::string("additive --format ") + c.value + " a.jpg result");
    // Ends the test before the next line would follow a null pointer.
    ASSERT_NE(plan.settings.outputFormat, nullptr) << c.value;
    EXPECT_EQ(plan.settings.outputFormat->name(), c.format) << c.value;
  }
}

// With --out-dir, --format names each output for the kind it holds, so no
// a.jpg ever holds PNG bytes; a name of that kind already stays as it is.
TEST(CommandLine, FormatGivesOutDirOutputsItsExtension) {
  // Only the last ending is replaced, so two.dots.tif becomes two.dots.png, and a name without one
  // gets it added. An ending that already means the format is kept as typed: .TIFF and .jpeg stay,
  // although the endings given to other names are .tif and .jpg.
  const struct {
    const char* format;
    const char* input;
    const char* output;
  } cases[] = {
      {"png", "shots/a.jpg", "od/a.png"},
      {"png", "A.JPG", "od/A.png"},
      {"png", "b.PNG", "od/b.PNG"},
      {"tiff", "scan.png", "od/scan.tif"},
      {"tiff", "scan.TIFF", "od/scan.TIFF"},
      {"jpeg", "x.tif", "od/x.jpg"},
      {"jpeg", "x.jpeg", "od/x.jpeg"},
      {"png", "noextension", "od/noextension.png"},
      {"png", "two.dots.tif", "od/two.dots.png"},
  };
  for (const auto& c : cases) {
    const Plan plan =
        planOf(std::string("additive --out-dir od --format ") + c.format + " " + c.input);
    ASSERT_EQ(plan.files.size(), 1u) << c.input;
    EXPECT_EQ(plan.files[0].input, c.input);
    EXPECT_EQ(plan.files[0].output, c.output) << c.format << " " << c.input;
  }
  // A named output may have any name that claims no other kind.
  for (const char* line : {"additive --format png a.jpg OUT.PNG", "additive --format png a.jpg b",
                           "additive --format tiff a.jpg b.tiff"}) {
    // The last word of the line is the output as typed, so this shows that --format leaves a named
    // output alone.
    EXPECT_EQ(planOf(line).files.at(0).output, split(line).back()) << line;
  }
}

// --quality is the JPEG encoder's: said once when some output is lossless,
// never for JPEG outputs, and never when --quality is not given.
TEST(CommandLine, QualityForLosslessOutputsIsWarnedOnce) {
  // The wording follows the count. A single output is named; of a.jpg, b.png, c.tif and d.jpeg two
  // are lossless, so it says "2 of the 4" and names the first; when all are lossless it says "the
  // 2 outputs". The formats listed are those that occur.
  const struct {
    const char* line;
    const char* warning;  // empty: none
  } cases[] = {
      {"additive --quality 90 a.jpg b.jpg", ""},
      {"additive --quality 90 --format jpeg a.jpg b", ""},
      {"additive a.jpg b.png", ""},
      {"additive --quality 90 --out-dir od a.jpg b.jpg", ""},
      {"additive --quality 90 a.jpg b.png",
       "--quality 90 sets the quality of JPEG outputs only; 'b.png' is written as PNG, which is "
       "lossless"},
      {"multiplicative --quality 100 --out-dir od a.jpg b.png c.tif d.jpeg",
       "--quality 100 sets the quality of JPEG outputs only; 2 of the 4 outputs (the first "
       "'od/b.png') are written as PNG or TIFF, which are lossless"},
      {"additive --quality 50 --format tiff --out-dir od a.jpg b.jpg",
       "--quality 50 sets the quality of JPEG outputs only; the 2 outputs (the first 'od/a.tif') "
       "are written as TIFF, which is lossless"},
  };
  for (const auto& c : cases) {
    const Plan plan = planOf(c.line);
    if (c.warning[0] == '\0') {
      // front() is evaluated just when the check fails, and then there is a warning to show.
      EXPECT_TRUE(plan.warnings.empty()) << c.line << ": " << plan.warnings.front();
    } else {
      // Compared with a list of one, so a warning repeated for each output would fail.
      EXPECT_EQ(plan.warnings, std::vector<std::string>{c.warning}) << c.line;
    }
  }
}

TEST(CommandLine, HelpAndVersionAreRequestsAnywhere) {
  // Several of these lines lack the names their command needs, so the request has to be recognised
  // before the names are counted.
  for (const char* line :
       {"--help", "-h", "additive -h", "find --help", "multiplicative in.jpg --help"}) {
    EXPECT_EQ(parseCommandLine(split(line), 1).request, CommandLine::Request::Help) << line;
  }
  for (const char* line : {"--version", "find --version", "additive in.jpg --version"}) {
    EXPECT_EQ(parseCommandLine(split(line), 1).request, CommandLine::Request::Version) << line;
  }
  EXPECT_EQ(versionText(), "1.0.0.0");
}

TEST(CommandLine, BadUsageIsAUsageErrorNamingTheCulprit) {
  // mentions is the part of the message that must appear. Some cases guard against overflow:
  // 99999999999 passes must get the same answer as 1001, and 99999999999T is more than 64 bits
  // hold. $10000 is hexadecimal for 65536, one above the limit. x/a.jpg and y/a.png clash only
  // because --format png turns both into od/a.png.
  const struct {
    const char* line;
    const char* mentions;
  } cases[] = {
      {"", "no command"},
      {"--json find a.jpg", "--json"},
      {"convert a.jpg b.jpg", "convert"},
      {"additive --bogus a.jpg b.jpg", "--bogus"},
      {"additive a.jpg b.jpg --white", "--white"},
      {"additive --curve linear a.jpg b.jpg", "--curve"},
      {"additive --white 1,2 a.jpg b.jpg", "--white"},
      {"additive --gamma 1,2,3,4 a.jpg b.jpg", "--gamma"},
      {"multiplicative --max-luminance 5 a.jpg b.jpg", "--max-luminance"},
      {"additive --passes 0 a.jpg b.jpg", "--passes"},
      {"additive --passes two a.jpg b.jpg", "--passes"},
      {"additive --passes 1001 a.jpg b.jpg", "--passes: expected at most 1000"},
      {"additive --passes 99999999999 a.jpg b.jpg", "--passes: expected at most 1000"},
      {"find --jobs -1 a.jpg", "--jobs"},
      {"additive a.jpg", "got 1 names"},
      {"additive a.jpg b.jpg c.jpg", "got 3 names"},
      {"additive a.jpg b.bmp", "b.bmp"},
      {"additive a.jpg b", "'b'"},
      {"additive --out-dir out a.jpg b.bmp", "'b.bmp': with --out-dir"},
      {"multiplicative --out-dir out x/a.jpg y/a.jpg", "out/a.jpg"},
      {"find --white 1,2,3 a.jpg", "--white"},
      {"find --clip 50 a.jpg", "--clip"},
      {"find --clip 0.00001 a.jpg", "--clip"},
      {"find --clip -1 a.jpg", "--clip"},
      {"find --clip 1e-2 a.jpg", "--clip"},
      {"additive --quality 0 a.jpg b.jpg", "--quality"},
      {"additive --quality 101 a.jpg b.jpg", "--quality"},
      {"find --quality 90 a.jpg", "--quality"},
      {"find --in-place a.jpg", "--in-place"},
      {"find --memory 0 a.jpg", "--memory"},
      {"find --memory 2X a.jpg", "--memory"},
      {"find --memory 99999999999T a.jpg", "--memory"},
      {"find", "INPUT"},
      {"find --", "INPUT"},
      {"-- --help", "unknown command '--help'"},
      {"additive a.jpg -- b.jpg c.jpg", "got 3 names"},
      {"find - a.jpg -", "standard input ('-') can be read as one input only"},
      {"additive --out-dir out -", "standard input ('-') has none"},
      {"additive a.jpg -", "needs --format jpeg or --format png"},
      {"additive --format tiff a.jpg -", "TIFF cannot be written to standard output"},
      {"additive --format gif a.jpg b.gif", "--format"},
      {"additive --format png a.jpg out.jpg",
       "the output 'out.jpg' is named as a JPEG file, but --format png writes PNG"},
      {"additive --format JPEG a.jpg out.TIF",
       "the output 'out.TIF' is named as a TIFF file, but --format jpeg writes JPEG"},
      {"additive --format png --in-place a.jpg a.jpg", "'a.jpg' is named as a JPEG file"},
      {"additive --format png --out-dir od x/a.jpg y/a.png",
       "two inputs, 'x/a.jpg' and 'y/a.png', would be written to the same output 'od/a.png'"},
      {"additive --format tiff --out-dir od a.jpg b.png a.tif", "'a.jpg' and 'a.tif'"},
      {"additive --white 70000,0,0 a.jpg b.jpg",
       "--white 70000,0,0: 70000 is above 65535, the largest value"},
      {"multiplicative --black 0,$10000,0 a.jpg b.jpg", "--black 0,$10000,0: 65536 is above 65535"},
  };
  for (const auto& c : cases) {
    try {
      parseCommandLine(split(c.line), 1);
      // Reached only when the parser did not throw, which is the failure here.
      ADD_FAILURE() << "'" << c.line << "' was accepted";
    } catch (const UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos)
          << "'" << c.line << "': " << error.what();
    }
  }
}

// apply --recipe FILE: a recipe file that cannot be read or replayed is a
// usage error of its own, which names the file and says why in English (the
// reasons a recipe is refused are the recipe's, tests/recipe), before any
// file is touched.
TEST(CommandLine, ARecipeThatCannotBeReplayedIsAUsageErrorThatSaysWhy) {
  testing::TemporaryFolder folder;
  const std::string path = folder / "recipe.json";
  // Turns each outcome into a text, so that one comparison checks both the kind of error and its
  // message. The handler for RecipeFileError comes first to tell it from the other usage errors.
  const auto recipeError = [&](const std::string& recipe) {
    try {
      parseCommandLine({"apply", "--recipe", recipe, "in.jpg", "out.jpg"}, 1);
    } catch (const RecipeFileError& error) {
      return std::string(error.what());
    } catch (const UsageError& error) {
      return "a usage error of another kind: " + std::string(error.what());
    }
    return std::string("accepted");
  };
  // Has to run before the first writeText below, while the recipe file does not exist yet.
  EXPECT_EQ(recipeError(path), "--recipe " + path + ": cannot be read: No such file or directory");
  EXPECT_EQ(recipeError(folder.path().string()),
            "--recipe " + folder.path().string() + ": cannot be read: Is a directory");
  testing::writeText(path, R"({"unveil_recipe": 1, "steps": [{"action": "sharpen"}]})");
  EXPECT_EQ(recipeError(path), "--recipe " + path + ": step 1: unknown action \"sharpen\"");
  // A megabyte is no recipe: refused without being read whole.
  testing::writeText(path, std::string((1 << 20) + 1, ' '));
  // The file is 1,048,577 spaces, one byte over the limit. The answer must speak of the size and
  // not of bad JSON, which blank text would be as well.
  EXPECT_EQ(recipeError(path), "--recipe " + path + ": over 1 MiB, too large to be a recipe");

  // apply cannot do without a recipe, even when its two names are in order.
  EXPECT_THROW(parseCommandLine({"apply", "in.jpg", "out.jpg"}, 1), UsageError);
  testing::writeText(path, R"({"unveil_recipe": 1, "steps": [{"action": "restore"}]})");
  // The recipe written above is one that can be replayed, so the error has to come from --clip,
  // which apply does not take beside a recipe.
  EXPECT_THROW(parseCommandLine({"apply", "--recipe", path, "--clip", "1", "a.jpg", "b.jpg"}, 1),
               UsageError);
}

}  // namespace
}  // namespace unveil
