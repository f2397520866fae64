// What a run does to files that are already there: the input is never
// replaced unless asked, and existing outputs can be left alone.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "additive_inversion.h"
#include "cli_run.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "run_plan.h"
#include "temporary_folder.h"
#include "test_pictures.h"

namespace unveil {
namespace {

using namespace unveil::testing;
namespace fs = std::filesystem;

Settings additive() {
  return additiveWithPoints({"200", "190", "180"}, {"10", "20", "30"});
}

TEST(OutputGuard, AnOutputThatIsTheInputIsRefused) {
  TemporaryFolder folder;
  const std::vector<std::uint8_t> photograph = encodeJpeg(gradient(40, 30));
  writeFile(folder / "photo.jpg", photograph);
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
    EXPECT_EQ(contentsOf(folder / "photo.jpg"), photograph) << c.name;
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.jpg")) << c.name;
  }
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"hard.jpg", "link.jpg", "photo.jpg", "sub"}));
}

// With --in-place the result replaces the input through the same new file
// and rename as any output: the bytes are those written to another name, no
// temporary file stays, and another hard link of the input keeps the
// photograph (the name is given a new file, never overwritten in place).
TEST(OutputGuard, InPlaceReplacesTheInputSafely) {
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
    writeFile(photo, c.input);
    fs::create_hard_link(photo, copy);
    ASSERT_TRUE(processFile({copy, separate}, additive()).succeeded) << c.name;

    Settings inPlace = additive();
    inPlace.inPlace = true;
    const FileOutcome outcome = processFile({photo, photo}, inPlace);
    ASSERT_TRUE(outcome.succeeded) << c.name << ": " << outcome.failureText;
    EXPECT_EQ(contentsOf(photo), contentsOf(separate)) << c.name;
    EXPECT_EQ(contentsOf(copy), c.input) << c.name;
    EXPECT_EQ(folder.names().size(), 3u) << c.name;
  }
}

TEST(OutputGuard, SkipExistingLeavesOutputsAlone) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(20, 10)));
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
  const std::vector<std::uint8_t> taken = contentsOf(folder / "taken.png");
  EXPECT_EQ(std::string(taken.begin(), taken.end()), "someone's file");
}

// --skip-existing looks for the output before the input is read, and
// another run may create it meanwhile: that one's file stays and this file
// is skipped. The input is a pipe, so the output is made while the run
// waits for the input's bytes.
TEST(OutputGuard, SkipExistingKeepsAnOutputMadeWhileTheFileRuns) {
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
  const std::vector<std::uint8_t> kept = contentsOf(folder / "out.png");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "another run's result");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.png", "out.png"}));
}

}  // namespace
}  // namespace unveil
