// A plan's run: files side by side never start threads beyond the cores
// they share (with --jobs as many as the cores each file reads, maps and
// writes on its own thread, and whatever else a file would start, a writing
// thread, a compressor's helper, threads for a whole-picture press, runs
// only on a core that no file holds); the folder of --out-dir is made
// before any file.

#include "run_plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "cli_run.h"
#include "file_bytes.h"
#include "picture_codecs.h"
#include "temporary_folder.h"
#include "test_pictures.h"
#include "thread_start.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Above a megapixel, so that a whole-picture press would spread over the
// cores; every value lies where the steep curve below succeeds.
Picture dimPicture() {
  Picture picture = Picture::directColour(1200, 900);
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    for (std::int32_t x = 0; x < picture.width(); ++x)
      picture.writePixel(x, y, packColor(60 + x % 50, 60 + y % 50, 60 + (x + y) % 50));
  }
  return picture;
}

Settings pointsGiven() {
  return additiveWithPoints({"110", "110", "110"}, {"60", "60", "60"});
}

// Every value above 200 fails under this curve, so the press reads the
// picture whole and succeeds on a picture below it.
Settings wholePicture() {
  Settings settings = pointsGiven();
  settings.curve = CurveKind::Measured;
  settings.white = settings.black = RowTexts{"200", "200", "200"};
  settings.gamma = RowTexts{"0.1", "0.1", "0.1"};
  settings.maxLuminance = RowTexts{"1", "1", "1"};
  return settings;
}

TEST(RunPlan, FilesNeverRunOnMoreThreadsThanTheCores) {
  constexpr unsigned cores = 2;
  const ProcessCoresForTests share(cores);
  TemporaryFolder folder;
  writeFile(folder / "photo.jpg", encodeJpeg(dimPicture()));
  const struct {
    const char* name;
    Settings settings;
    const char* extension;
  } cases[] = {
      {"band by band to JPEG", pointsGiven(), ".jpg"},
      {"band by band to PNG", pointsGiven(), ".png"},
      {"whole picture to JPEG", wholePicture(), ".jpg"},
      {"whole picture to PNG", wholePicture(), ".png"},
  };
  for (const auto& c : cases) {
    for (const unsigned jobs : {1u, cores}) {
      Plan plan;
      plan.settings = c.settings;
      plan.jobs = jobs;
      for (int file = 0; file < 4; ++file) {
        plan.files.push_back(
            {folder / "photo.jpg", folder / ("out" + std::to_string(file) + c.extension)});
      }
      std::ostringstream out;
      std::ostringstream err;
      const ThreadCensus census;
      ASSERT_EQ(runPlan(plan, out, err, false), 0) << c.name << ": " << err.str();
      EXPECT_LE(census.peak(), static_cast<int>(cores)) << c.name << ", --jobs " << jobs;
    }
  }
}

TEST(RunPlan, OutDirIsCreatedWithItsParents) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(20, 10)));
  writeText(folder / "file", "");
  Plan plan;
  plan.settings = pointsGiven();
  plan.outDir = folder / "new/deeper";
  plan.files = {{folder / "in.png", folder / "new/deeper/in.png"}};
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runPlan(plan, out, err, false), 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(folder / "new/deeper/in.png"));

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

}  // namespace
}  // namespace unveil
