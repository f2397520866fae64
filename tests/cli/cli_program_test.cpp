// The built unveil-cli run as a user runs it: arguments, standard output,
// standard error and exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_run.h"
#include "file_bytes.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "temporary_folder.h"
#include "test_pictures.h"
#include "tiff_fixtures.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// What a finished run leaves to check. How status reads depends on the helper that filled it:
// runCli gives -1 when there was no exit status, runIntoClosedPipe gives 128 plus the signal. From
// runCli, out is the text of stdout.txt, so it is empty when the output was sent elsewhere.
struct ProgramRun {
  int status;
  std::string out;
  std::string err;
};

// Makes text a single word for the shell, whatever spaces, quotes or line breaks it holds. Between
// single quotes nothing is special but the closing quote, so a quote in the text becomes '\''
// (close, an escaped quote, open again): it's turns into 'it'\''s'.
std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string textOf(const std::string& path) {
  const std::vector<std::uint8_t> bytes = contentsOf(path);
  return std::string(bytes.begin(), bytes.end());
}

// Standard output goes to a file of the folder unless outputTo names another;
// feed, a shell command, is piped into standard input.
ProgramRun runCli(const TemporaryFolder& folder, const std::vector<std::string>& arguments,
                  const std::string& outputTo = "", const std::string& feed = "") {
  // feed goes in as it is, so the caller has to quote the paths in it. The program stands last in
  // the pipeline, whose status is that of its last command, so a failure of feed itself does not
  // show in the result.
  std::string command = feed.empty() ? "" : feed + " | ";
  command += shellQuoted(UNVEIL_CLI_PATH);
  for (const std::string& argument : arguments) command.append(" ").append(shellQuoted(argument));
  // The redirection below empties this file by itself, but not when outputTo names another place.
  // Then this line makes out come back empty instead of holding the text of an earlier run in the
  // same folder.
  writeText(folder / "stdout.txt", "");
  command.append(" >").append(shellQuoted(outputTo.empty() ? folder / "stdout.txt" : outputTo));
  command.append(" 2>").append(shellQuoted(folder / "stderr.txt"));
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code, so it is unpacked before the tests
  // compare it with 0, 1 or 2.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, textOf(folder / "stdout.txt"),
          textOf(folder / "stderr.txt")};
}

// getline drops the line breaks and gives no empty line after a final one: "a\nb\n" makes two
// lines and an empty text none. So the number of lines is the number of reports.
std::vector<std::string> linesOf(const std::string& text) {
  std::istringstream stream(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

TEST(CliProgram, AFailingFileInABatchLeavesTheOthersDone) {
  TemporaryFolder folder;
  std::filesystem::create_directory(folder.path() / "out");
  // Non-ASCII characters, a space and double quotes in one name: it has to come through the shell,
  // the joined output path and the JSON report, where the quotes need escaping.
  const std::string first = folder / "写真 \"1\".png";
  const std::string bad = folder / "bad.jpg";
  const std::string last = folder / "last.jpg";
  writeFile(first, encodePng(gradient(30, 20)));
  writeText(bad, "not a picture");
  writeFile(last, encodeJpeg(gradient(20, 30)));

  // Three jobs for three files let all of them be in work at once, so the checks by line index
  // below also show that the reports keep the order of the arguments.
  const ProgramRun run = runCli(folder, {"multiplicative", "--json", "--jobs", "3", "--out-dir",
                                         folder / "out", first, bad, last});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(failuresOf(run.err), "unveil-cli: " + bad + ": JPEG エラー #53.\n");
  // Every file has its object, in the order given; the failed one says why,
  // as standard error does, and names the output it would have written.
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const nlohmann::json firstReport = nlohmann::json::parse(lines[0]);
  // Whole objects are compared, so the failed file's report must have these three keys and no
  // others; an "op" as in the first report would fail here.
  EXPECT_EQ(nlohmann::json::parse(lines[1]), nlohmann::json({{"input", bad},
                                                             {"output", folder / "out/bad.jpg"},
                                                             {"error", "JPEG エラー #53."}}));
  const nlohmann::json lastReport = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(firstReport["input"], first);
  EXPECT_EQ(firstReport["output"], folder / "out/写真 \"1\".png");
  EXPECT_EQ(firstReport["op"], "multiplicative");
  EXPECT_EQ(lastReport["input"], last);
  EXPECT_TRUE(std::filesystem::exists(folder / "out/写真 \"1\".png"));
  EXPECT_TRUE(std::filesystem::exists(folder / "out/last.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out/bad.jpg"));
}

// A TIFF of several pages fails by name, also in place: its first page
// alone would replace the file. The file is left as it was and nothing is
// written.
TEST(CliProgram, AMultiPageTiffFailsAndStaysAsItWas) {
  TemporaryFolder folder;
  const std::string input = folder / "scan.tif";
  const TiffPage page = rampPage(20, 10, {3, false, 8, {}});
  writeTiffPages(input, {page, page, page});
  const std::vector<std::uint8_t> before = contentsOf(input);
  // The second run names the input as its own output, which is what would put the file at risk.
  // arguments[1] labels a failure: the input's path for the first run, --in-place for the second.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"additive", input, folder / "out.tif"},
        std::vector<std::string>{"additive", "--in-place", input, input}}) {
    const ProgramRun run = runCli(folder, arguments);
    EXPECT_EQ(run.status, 1) << arguments[1];
    EXPECT_EQ(run.err, "unveil-cli: " + input +
                           ": TIFF エラー: the file holds 3 pages; unveil-cli inverts "
                           "single-page TIFF files only.\n")
        << arguments[1];
    EXPECT_EQ(contentsOf(input), before) << arguments[1];
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "out.tif"));
  // Counts whatever is in the folder, so a temporary file left behind by either run would make it
  // four. The three are scan.tif, stdout.txt and stderr.txt, the last two being reused by both
  // runs.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            3);  // the input and the program's two streams
}

TEST(CliProgram, FindPrintsOneReadableLinePerFile) {
  TemporaryFolder folder;
  Picture picture = gradient(2, 1);
  // The points are found channel by channel, not by picking a pixel. White takes the larger value
  // of each channel (250 from the second pixel, 200 from the first, 40 from the second) and black
  // the smaller (10, 20, 30), so neither point is a colour of the picture.
  picture.writePixel(0, 0, packColor(10, 200, 30));
  picture.writePixel(1, 0, packColor(250, 20, 40));
  writeFile(folder / "in.png", encodePng(picture));
  const ProgramRun run = runCli(folder, {"find", folder / "in.png"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, folder / "in.png" + ": white 250,200,40, black 10,20,30\n");
  EXPECT_EQ(run.err, "");
}

TEST(CliProgram, BadUsageStopsBeforeAnyFileWithStatusTwo) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(4, 4)));
  const std::string out = folder / "out.png";
  // One mistake each: no command, an unknown option, an option without its value, a count below
  // its range, a name too many, and an output ending that stands for no format the program writes.
  const std::vector<std::string> cases[] = {
      {},
      {"additive", "--sharpen", folder / "in.png", out},
      {"additive", folder / "in.png", out, "--white"},
      {"additive", "--passes", "0", folder / "in.png", out},
      {"additive", folder / "in.png", out, folder / "out.tif"},
      {"multiplicative", folder / "in.png", folder / "out.gif"},
  };
  for (const auto& arguments : cases) {
    // Labels a case by its second word, so a case here needs either no words or at least two.
    const std::string name = arguments.empty() ? "no arguments" : arguments[1];
    const ProgramRun run = runCli(folder, arguments);
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.out, "") << name;
    // rfind with position 0 tries the start of the text only, so the result is 0 exactly when the
    // message begins with the prefix.
    EXPECT_EQ(run.err.rfind("unveil-cli: ", 0), 0u) << name << ": " << run.err;
    EXPECT_NE(run.err.find("Usage:"), std::string::npos) << name;
    EXPECT_FALSE(std::filesystem::exists(out)) << name;
  }
}

// A recipe that cannot be applied is said in one line, the file and what is
// wrong with it, without the usage text; the status is a usage error's and
// nothing is written.
TEST(CliProgram, ARecipeErrorIsOneLineNamingTheFileWithStatusTwo) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(4, 4)));
  const std::string out = folder / "out.png";
  // says is what follows the recipe's path in the message. Positions count from 1 and point just
  // past the end for the text cut short: its second line is two spaces and 16 more characters, 18
  // in all, so the end is reported at column 19.
  const struct {
    const char* name;
    const char* text;  // nullptr: no such file
    const char* says;
  } cases[] = {
      {"missing", nullptr, "cannot be read: No such file or directory"},
      {"empty", "", "not a recipe file: it is empty"},
      {"cut short", "{\"unveil_recipe\": 1, \"steps\": [\n  {\"action\": \"rest",
       "the file ends at line 2, column 19 before its JSON is complete; it may have been cut "
       "short"},
      {"not JSON", "unveil_recipe=1\n",
       "not a recipe file: it is not JSON (at line 1, column 1: syntax error while parsing value "
       "- invalid literal)"},
      {"no steps", "{\"unveil_recipe\": 1, \"steps\": []}",
       "it holds no steps (saved before any action), so it would change nothing"},
      {"another version", "{\"unveil_recipe\": 2, \"steps\": []}",
       "a recipe of version 2; this unveil-cli reads version 1"},
      {"unknown action", R"({"unveil_recipe": 1, "steps": [{"action": "sharpen"}]})",
       "step 1: unknown action \"sharpen\""},
      {"bad area",
       R"({"unveil_recipe": 1, "steps": [{"action": "pick", "panel": "additive", "use": "white", "area": [0, 0, 2]}]})",
       "step 1: \"area\" must be [x, y, width, height] in whole pixels"},
  };
  for (const auto& c : cases) {
    const std::string recipe = folder / (std::string(c.name) + ".json");
    // A null text leaves the file out, which must be told apart from an empty text, which makes a
    // file of no bytes; the two have different messages.
    if (c.text != nullptr) writeText(recipe, c.text);
    const ProgramRun run = runCli(folder, {"apply", "--recipe", recipe, folder / "in.png", out});
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    // Compares the whole of standard error, so a second line of any kind would fail the case as
    // well as a wrong reason.
    EXPECT_EQ(run.err, "unveil-cli: --recipe " + recipe + ": " + c.says + "\n") << c.name;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
  }
}

// Standard input is a fair place for a recipe, as for a picture; it
// cannot be both.
TEST(CliProgram, ARecipeFromStandardInput) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(4, 4)));
  // The version is written as 1.0 here, which JSON readers hold as a floating-point number; it has
  // to count as version 1 all the same.
  writeText(folder / "r.json", R"({"unveil_recipe": 1.0, "steps": [{"action": "restore"}]})");
  const ProgramRun run =
      runCli(folder, {"apply", "--recipe", "-", folder / "in.png", folder / "out.png"}, "",
             "cat " + shellQuoted(folder / "r.json"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "out.png"));
  // Both the recipe and the picture ask for standard input, which can be read through just once,
  // so the command line is refused before an output is made.
  const ProgramRun both = runCli(folder, {"apply", "--recipe", "-", "-", folder / "both.png"}, "",
                                 "cat " + shellQuoted(folder / "r.json"));
  EXPECT_EQ(both.status, 2);
  EXPECT_NE(both.err.find("standard input ('-') can give the recipe or an input, not both"),
            std::string::npos)
      << both.err;
  EXPECT_FALSE(std::filesystem::exists(folder / "both.png"));
}

// A file's name, like everything quoted from a file, reaches the terminal
// with its control characters escaped (JSON escapes them itself).
TEST(CliProgram, NamesWithControlCharactersAreEscaped) {
  TemporaryFolder folder;
  // The name holds an escape character, which would start a terminal sequence that clears the
  // screen, and a line break. The hex escape ends at the '[' because that is no hex digit.
  const std::string input = folder / "in\x1b[2J\n.png";
  writeFile(input, encodePng(gradient(4, 4)));
  // The doubled backslashes make this the visible form: the escape character shows as the four
  // characters \x1b and the line break as the two characters \n, so the report stays on one line.
  const std::string shown = std::string(folder / "in") + "\\x1b[2J\\n.png";
  const ProgramRun found = runCli(folder, {"find", input});
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.out.rfind(shown + ": white ", 0), 0u) << found.out;
  writeText(folder / "r\r.json",
            "{\"unveil_recipe\": 1, \"steps\": [{\"action\": \"\\u001b[31m\"}]}");
  const ProgramRun recipe =
      runCli(folder, {"apply", "--recipe", folder / "r\r.json", input, folder / "out.png"});
  EXPECT_EQ(recipe.err, "unveil-cli: --recipe " + std::string(folder / "r") +
                            "\\r.json: step 1: unknown action \"\\x1b[31m\"\n");
}

TEST(CliProgram, AnOutputThatCannotBeWrittenIsStatusOneWithTheReason) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(4, 4)));
  // Three texts that go to standard output: a JSON report, the report of an inversion whose
  // picture goes to a file, and the help. In the second the picture has a place to go, yet the
  // lost report alone makes the status 1.
  const std::vector<std::string> cases[] = {
      {"find", "--json", folder / "in.png"},
      {"additive", folder / "in.png", folder / "out.jpg"},
      {"--help"},
  };
  for (const auto& arguments : cases) {
    // Linux's /dev/full opens normally and fails each write with ENOSPC. The error may therefore
    // surface as late as the flush of buffered output, and has to be noticed there too.
    const ProgramRun run = runCli(folder, arguments, "/dev/full");
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(failuresOf(run.err), std::string("unveil-cli: cannot write to standard output: ") +
                                       std::strerror(ENOSPC) + "\n")
        << arguments[0];
  }
}

// The program run with standard output into a pipe whose reader has already
// closed its end, and SIGPIPE at its default (which would end the program):
// the exit status as the shell reports it, 128 + the signal for a signal.
ProgramRun runIntoClosedPipe(const TemporaryFolder& folder,
                             const std::vector<std::string>& arguments) {
  // ends[0] is the reading end and ends[1] the writing one. The reading end is closed before the
  // spawn, so neither this process nor the child holds a reader and the child's first write meets
  // a broken pipe, with no race to win.
  int ends[2];
  EXPECT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  const std::string errorPath = folder / "stderr.txt";
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // A signal that is ignored stays ignored in a spawned program. Putting SIGPIPE back to its
  // default makes the run the same whatever the test process inherited, and means that the program
  // has to deal with the signal itself.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // Without this flag posix_spawn pays no attention to the set of signals given above.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  // words owns the characters and argv points into them, so words must be complete before the
  // pointers are taken: a later insertion could move the strings. By custom the first word is the
  // program itself, and the list ends with a null pointer.
  std::vector<std::string> words{UNVEIL_CLI_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn returns its error number instead of setting errno, so 0 is success.
  EXPECT_EQ(posix_spawn(&child, UNVEIL_CLI_PATH, &actions, &attributes, argv.data(), environ), 0);
  ::close(ends[1]);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Nobody reads the pipe, so there is no output to hand back. A program ended by SIGPIPE, signal
  // 13 on Linux, would give 128 + 13 = 141, which the expected status 1 tells apart from a proper
  // failure.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), "", textOf(errorPath)};
}

TEST(CliProgram, AReaderThatClosedItsEndIsStatusOneAndAMessage) {
  TemporaryFolder folder;
  const std::string input = folder / "in.jpg";
  writeFile(input, encodeJpeg(gradient(16, 8)));
  const std::string closed =
      std::string("unveil-cli: cannot write to standard output: ") + std::strerror(EPIPE) + "\n";
  // The report and the help fail with the message for standard output. The picture takes the path
  // of an output file instead, so its message begins with the input and calls the output "-".
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string err;
  } cases[] = {
      {"find's report", {"find", input}, closed},
      {"the help", {"--help"}, closed},
      {"a picture to standard output",
       {"additive", "--format", "png", input, "-"},
       "unveil-cli: " + input + ": ファイル \"-\" を作成できません。" + std::strerror(EPIPE) +
           ".\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runIntoClosedPipe(folder, c.arguments);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

// --format names each --out-dir output for its kind, whatever the input's
// name; a --quality that those outputs cannot take is said once, on
// standard error only, and the reports stay one JSON object per file.
TEST(CliProgram, FormatNamesTheOutDirOutputsAndAnUnusedQualityIsSaidOnce) {
  TemporaryFolder folder;
  writeFile(folder / "a.jpg", encodeJpeg(gradient(20, 10)));
  writeFile(folder / "B.JPG", encodeJpeg(gradient(10, 20)));
  const ProgramRun run =
      runCli(folder, {"additive", "--format", "PNG", "--quality", "90", "--json", "--white",
                      "200,200,200", "--black", "10,10,10", "--out-dir", folder / "od",
                      folder / "a.jpg", folder / "B.JPG"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The whole of standard error is this one warning: a second copy for the second file would fail
  // the comparison.
  EXPECT_EQ(run.err,
            "unveil-cli: warning: --quality 90 sets the quality of JPEG outputs only; the 2 "
            "outputs (the first '" +
                folder / "od/a.png" + "') are written as PNG, which is lossless\n");
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  const char* const outputs[] = {"od/a.png", "od/B.png"};
  for (std::size_t index = 0; index < 2; ++index) {
    const nlohmann::json report = nlohmann::json::parse(lines[index]);
    EXPECT_EQ(report["output"], folder / outputs[index]);
    EXPECT_TRUE(report["transparency"].is_number_integer()) << lines[index];
    EXPECT_FALSE(report.contains("warning")) << lines[index];
    const std::vector<std::uint8_t> bytes = contentsOf(folder / outputs[index]);
    // A PNG signature is 8 bytes long; a shorter file ends the test here, before its content is
    // judged.
    ASSERT_GE(bytes.size(), 8u) << outputs[index];
    EXPECT_TRUE(pngFormat().recognises(bytes)) << outputs[index];
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "od/a.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder / "od/B.JPG"));
}

TEST(CliProgram, PipesAndStandardStreamsAreReadOnceAsFilesAre) {
  TemporaryFolder folder;
  const std::string input = folder / "in.jpg";
  writeFile(input, encodeJpeg(gradient(64, 48)));
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Cuts the path off the report and keeps the rest, ": white ..." with its line break. The cases
  // below can then expect their own path followed by the same points.
  const std::string points = runCli(folder, {"find", input}).out.substr(input.size());
  ASSERT_EQ(points.rfind(": white ", 0), 0u) << points;

  // feed supplies the bytes and path is what the program is told to open. Opening a FIFO for
  // writing waits for a reader, so its cat runs in the background; otherwise the feed would hang
  // on it. The bytes are written once and cannot be rewound, so a second reading of the input
  // would find nothing.
  const struct {
    const char* name;
    std::string feed;
    std::string path;
  } cases[] = {
      {"-", "cat " + shellQuoted(input), "-"},
      {"/dev/stdin", "cat " + shellQuoted(input), "/dev/stdin"},
      {"FIFO", "(cat " + shellQuoted(input) + " >" + shellQuoted(fifo) + " &)", fifo},
  };
  for (const auto& c : cases) {
    const ProgramRun run = runCli(folder, {"find", c.path}, "", c.feed);
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, c.path + points) << c.name;
  }

  // A picture through standard input and output, found points and all, is
  // the file's; the report goes to standard error.
  ASSERT_EQ(runCli(folder, {"additive", "--clip", "5", input, folder / "file.png"}).status, 0);
  // The picture takes standard output, here piped.png, so a report on the same stream would spoil
  // it.
  const ProgramRun piped = runCli(folder, {"additive", "--clip", "5", "--format", "png", "-", "-"},
                                  folder / "piped.png", "cat " + shellQuoted(input));
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err.rfind("- -> -: transparency ", 0), 0u) << piped.err;
  // Both runs use the same input and settings, so the bytes must match exactly; report text mixed
  // into the picture would show here.
  EXPECT_EQ(contentsOf(folder / "piped.png"), contentsOf(folder / "file.png"));

  // What is no picture fails at its first bytes, even without an end.
  const ProgramRun zeros = runCli(folder, {"find", "/dev/zero"});
  EXPECT_EQ(zeros.status, 1);
  // /dev/zero has no end, so a program that read its whole input before judging it would not get
  // as far as this message.
  EXPECT_EQ(zeros.err, "unveil-cli: /dev/zero: JPEG エラー #53.\n");
}

TEST(CliProgram, HelpIsTheManualsUsageBlockAndVersionIsOneZeroZeroZero) {
  TemporaryFolder folder;
  const ProgramRun help = runCli(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  ASSERT_NE(help.out.find("Usage:"), std::string::npos);
  const std::string manual = textOf(UNVEIL_CLI_MANUAL_PATH);
  // Both fences are part of the search, so the manual's block must hold the help text and nothing
  // more. The closing fence follows directly, which also requires the help to end with a line
  // break.
  EXPECT_NE(manual.find("```\n" + help.out + "```\n"), std::string::npos)
      << "docs/unveil-cli.md's usage block differs from --help:\n"
      << help.out;

  const ProgramRun version = runCli(folder, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "1.0.0.0\n");
}

}  // namespace
}  // namespace unveil
