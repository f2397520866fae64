// What a run does to files that are already there: the input is never
// replaced unless asked, existing outputs can be left alone, and the folder
// of --out-dir is made when missing.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "additive_inversion.h"
#include "cli_test_support.h"
#include "file_processing.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "run_plan.h"

namespace unveil {
namespace {

using namespace unveil::testing;
namespace fs = std::filesystem;

Settings additive() {
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  settings.white = RowTexts{"200", "190", "180"};
  settings.black = RowTexts{"10", "20", "30"};
  return settings;
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(OutputSafety, AnOutputThatIsTheInputIsRefused) {
  TemporaryFolder folder;
  const std::vector<std::uint8_t> photograph = encodeJpeg(gradient(40, 30));
  writeBytes(folder / "photo.jpg", photograph);
  fs::create_symlink("photo.jpg", folder.path() / "link.jpg");
  fs::create_hard_link(folder.path() / "photo.jpg", folder.path() / "hard.jpg");
  fs::create_directory(folder.path() / "sub");
  const struct {
    const char* name;
    std::string output;
  } cases[] = {
      {"the same name", folder / "photo.jpg"},
      {"another spelling", folder / "sub/../photo.jpg"},
      {"a symbolic link to it", folder / "link.jpg"},
      {"a hard link of it", folder / "hard.jpg"},
  };
  for (const auto& c : cases) {
    const FileOutcome outcome = processFile({folder / "photo.jpg", c.output}, additive());
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_EQ(outcome.failureText, "the output '" + c.output +
                                       "' is this input file, which is left as it is; give "
                                       "--in-place to replace it.")
        << c.name;
    EXPECT_EQ(bytesOf(folder / "photo.jpg"), photograph) << c.name;
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.jpg")) << c.name;
  }
  EXPECT_EQ(namesIn(folder.path()),
            (std::vector<std::string>{"hard.jpg", "link.jpg", "photo.jpg", "sub"}));
}

// With --in-place the result replaces the input through the same new file
// and rename as any output: the bytes are those written to another name, no
// temporary file stays, and another hard link of the input keeps the
// photograph (the name is given a new file, never overwritten in place).
TEST(OutputSafety, InPlaceReplacesTheInputSafely) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> input;
    const char* extension;
  } cases[] = {
      {"JPEG, band by band", encodeJpeg(gradient(40, 150)), ".jpg"},
      {"PNG, whole", encodePng(gradient(40, 30)), ".png"},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const std::string photo = folder / (std::string("photo") + c.extension);
    const std::string copy = folder / (std::string("copy") + c.extension);
    const std::string separate = folder / (std::string("separate") + c.extension);
    writeBytes(photo, c.input);
    fs::create_hard_link(photo, copy);
    ASSERT_TRUE(processFile({copy, separate}, additive()).succeeded) << c.name;

    Settings inPlace = additive();
    inPlace.inPlace = true;
    const FileOutcome outcome = processFile({photo, photo}, inPlace);
    ASSERT_TRUE(outcome.succeeded) << c.name << ": " << outcome.failureText;
    EXPECT_EQ(bytesOf(photo), bytesOf(separate)) << c.name;
    EXPECT_EQ(bytesOf(copy), c.input) << c.name;
    EXPECT_EQ(namesIn(folder.path()).size(), 3u) << c.name;
  }
}

TEST(OutputSafety, SkipExistingLeavesOutputsAlone) {
  TemporaryFolder folder;
  writeBytes(folder / "in.png", encodePng(gradient(20, 10)));
  writeText(folder / "taken.png", "someone's file");
  fs::create_symlink("nowhere.png", folder.path() / "dangling.png");
  Settings settings = additive();
  settings.skipExisting = true;
  for (const std::string& output :
       {folder / "taken.png", folder / "dangling.png", folder / "in.png"}) {
    const FileOutcome outcome = processFile({folder / "in.png", output}, settings);
    EXPECT_TRUE(outcome.succeeded && outcome.skipped) << output;
  }
  EXPECT_FALSE(fs::exists(folder / "nowhere.png"));
  const FileOutcome fresh = processFile({folder / "in.png", folder / "new.png"}, settings);
  EXPECT_TRUE(fresh.succeeded && !fresh.skipped);
  EXPECT_TRUE(fs::exists(folder / "new.png"));

  // Reported as skipped, in the order given, with status 0.
  Plan plan;
  plan.settings = settings;
  plan.files = {{folder / "in.png", folder / "taken.png"}, {folder / "in.png", folder / "b.png"}};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runPlan(plan, out, err, false), 0);
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
            folder / "in.png" + " -> " + (folder / "taken.png") + ": skipped, the output exists");
  const std::vector<std::uint8_t> taken = bytesOf(folder / "taken.png");
  EXPECT_EQ(std::string(taken.begin(), taken.end()), "someone's file");
}

// --skip-existing looks for the output before the input is read, and
// another run may create it meanwhile: that one's file stays and this file
// is skipped. The input is a pipe, so the output is made while the run
// waits for the input's bytes.
TEST(OutputSafety, SkipExistingKeepsAnOutputMadeWhileTheFileRuns) {
  TemporaryFolder folder;
  const std::string pipe = folder / "in.png";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  Settings settings = additive();
  settings.skipExisting = true;
  FileOutcome outcome;
  std::thread run([&] { outcome = processFile({pipe, folder / "out.png"}, settings); });
  {
    // Opens once the run opens the pipe, after its look for the output.
    std::ofstream input(pipe, std::ios::binary);
    writeText(folder / "out.png", "another run's result");
    const std::vector<std::uint8_t> picture = encodePng(gradient(20, 10));
    input.write(reinterpret_cast<const char*>(picture.data()),
                static_cast<std::streamsize>(picture.size()));
  }
  run.join();
  EXPECT_TRUE(outcome.succeeded && outcome.skipped) << outcome.failureText;
  const std::vector<std::uint8_t> kept = bytesOf(folder / "out.png");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "another run's result");
  EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"in.png", "out.png"}));
}

TEST(OutputSafety, OutDirIsCreatedWithItsParents) {
  TemporaryFolder folder;
  writeBytes(folder / "in.png", encodePng(gradient(20, 10)));
  writeText(folder / "file", "");
  Plan plan;
  plan.settings = additive();
  plan.outDir = folder / "new/deeper";
  plan.files = {{folder / "in.png", folder / "new/deeper/in.png"}};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runPlan(plan, out, err, false), 0) << err.str();
  EXPECT_TRUE(fs::exists(folder / "new/deeper/in.png"));

  // A folder that cannot be made stops the run before any file.
  plan.outDir = folder / "file/below";
  plan.files = {{folder / "in.png", folder / "file/below/in.png"}};
  std::ostringstream blockedOut;
  std::ostringstream blockedErr;
  EXPECT_EQ(runPlan(plan, blockedOut, blockedErr, false), 1);
  EXPECT_EQ(blockedOut.str(), "");
  EXPECT_EQ(blockedErr.str().rfind("unveil-cli: cannot create the folder '" +
                                       (folder / "file/below") + "' for the outputs: ",
                                   0),
            0u)
      << blockedErr.str();
}

TEST(OutputSafety, QualityShrinksJpegOutputThatStillDecodes) {
  TemporaryFolder folder;
  const Picture picture = gradient(64, 150);
  writeBytes(folder / "in.jpg", encodeJpeg(picture));
  writeBytes(folder / "in.png", encodePng(picture));
  for (const std::string input : {"in.jpg", "in.png"}) {
    Settings settings = additive();
    ASSERT_TRUE(processFile({folder / input, folder / "full.jpg"}, settings).succeeded);
    settings.quality = 40;
    ASSERT_TRUE(processFile({folder / input, folder / "small.jpg"}, settings).succeeded);
    const std::vector<std::uint8_t> full = bytesOf(folder / "full.jpg");
    const std::vector<std::uint8_t> small = bytesOf(folder / "small.jpg");
    EXPECT_LT(small.size() * 2, full.size()) << input;
    const Picture smallPicture = decodeJpeg(small);
    EXPECT_EQ(smallPicture.width(), 64) << input;
    EXPECT_EQ(smallPicture.height(), 150) << input;
  }
}

}  // namespace
}  // namespace unveil
