/*
 * Turns Mender2's arguments into one action, fills in what was left out from Mender.ini and hands
 * the work to patchApply, patchCreate or diffUpdate. menderRun parses before it opens the
 * settings, so a command line that is not understood changes nothing. Creating a patch and
 * updating the list share runCompare, which reads the stored fields, lays the given names over
 * them, runs the action and stores the result. Applying a patch only reads the settings. The help
 * functions need neither settings nor core services, so a caller can use them before starting
 * those.
 */
#include "MenderCommand.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "IniFile.h"
#include "MenderSettings.h"
#include "PatchApply.h"
#include "PatchCreate.h"
#include "PatchFiles.h"
#include "os/Os.h"

namespace mender {

namespace {

const char* const kHelp =
    "Mender2: keeps data catalogs (.cat) up to date from one release to the next.\n"
    "\n"
    "  Mender2\n"
    "      With the key ApplyPatch in [Mender] of Mender.ini: applies that patch,\n"
    "      appending its lines to the file named by LogFile (none when empty).\n"
    "      Otherwise shows this text and the names stored in Mender.ini, and adds\n"
    "      the [Mender] keys that are missing.\n"
    "  Mender2 create [--src OLD.cat] [--dst NEW.cat] [--patch FILE.pat] [--diff FILE.lst] [--force]\n"
    "      Compares OLD with NEW and writes the patch that turns OLD into NEW, its\n"
    "      log FILE.out and, when one is named, the difference list: every file\n"
    "      changed since the first release, which each later patch carries too.\n"
    "  Mender2 apply [PATCH.pat] [--log FILE]\n"
    "      Applies the patch to the catalog it names, which must lie in the patch's\n"
    "      folder (default: ApplyPatch and LogFile of [Mender]).\n"
    "  Mender2 update-diff [--src OLD.cat] [--dst NEW.cat] [--diff FILE.lst] [--force]\n"
    "      Rewrites the difference list from the two catalogs.\n"
    "  Mender2 --help\n"
    "      This text.\n"
    "\n"
    "An option left out takes the name stored in [Mender] of Mender.ini in the\n"
    "working folder; create and update-diff store the names they used there. A\n"
    "patch file or a list named with no extension gets .PAT or .LST. A patch file\n"
    "(create) or a difference list (update-diff) that exists is replaced only\n"
    "with --force. Exit status 0: the catalog was patched or was up to date, or\n"
    "the patch or the list was written; 1 otherwise. Every log line also goes to\n"
    "standard error.\n";

// Start stands for a call with no arguments and has no verb of its own.
enum class Action { Start, Create, Apply, UpdateDiff };

// The has flags tell an option given with an empty value from one left out. "--log=" sets hasLog
// with an empty log, which keeps apply from taking the stored LogFile.
struct Options {
  Action action = Action::Start;
  bool force = false;
  bool hasSrc = false, hasDst = false, hasPatch = false, hasDiff = false, hasLog = false;
  std::string src, dst, patch, diff, log;
};

// Returns the exit status 1, so a caller can report and leave in one statement.
int fail(const std::string& message) {
  os::osPrintError(("Mender2: " + message).c_str());
  return 1;
}

// Returns the error, empty when the arguments were understood.
std::string parse(int argc, const char* const* argv, Options* options) {
  if (argc < 2) return "";
  std::string verb = argv[1];
  if (verb == "create")
    options->action = Action::Create;
  else if (verb == "apply")
    options->action = Action::Apply;
  else if (verb == "update-diff")
    options->action = Action::UpdateDiff;
  else
    return "unknown command " + verb;
  // One row per option, with pointers into *options, so a single loop can fill them all. A new
  // option needs a row here, and its takes value decides which verbs accept it.
  struct Named {
    const char* name;
    bool* has;
    std::string* value;
    bool takes;  // by this action
  };
  const bool create = options->action == Action::Create, update = options->action == Action::UpdateDiff;
  const bool apply = options->action == Action::Apply;
  const Named named[] = {
      {"--src", &options->hasSrc, &options->src, create || update},
      {"--dst", &options->hasDst, &options->dst, create || update},
      {"--patch", &options->hasPatch, &options->patch, create || apply},
      {"--diff", &options->hasDiff, &options->diff, create || update},
      {"--log", &options->hasLog, &options->log, apply},
  };
  for (int i = 2; i < argc; ++i) {
    std::string argument = argv[i];
    // For apply, --force matches neither this test nor the table and ends as an unknown argument.
    if (argument == "--force" && !apply) {
      options->force = true;
      continue;
    }
    // Only apply takes a bare name, and only while no patch has been named. A second one falls
    // through to the unknown argument error, but a later --patch still replaces the first.
    if (apply && !options->hasPatch && argument.rfind("--", 0) != 0) {
      options->hasPatch = true;
      options->patch = argument;
      continue;
    }
    bool known = false;
    for (const Named& option : named) {
      size_t length = std::strlen(option.name);
      // The name must end the argument or be followed by '='. "--src=a.cat" matches "--src"
      // (length 5), and its value starts at position 6; "--srcs" does not match.
      if (argument.compare(0, length, option.name) != 0 || (argument.size() > length && argument[length] != '='))
        continue;
      if (!option.takes) return verb + " takes no " + option.name;
      // In the separate form the next argument is taken whatever it looks like: "--src --dst"
      // makes "--dst" the source name. An option given twice keeps its last value.
      if (argument.size() > length) {
        *option.value = argument.substr(length + 1);
      } else if (i + 1 < argc) {
        *option.value = argv[++i];
      } else {
        return std::string(option.name) + " needs a file name";
      }
      *option.has = true;
      known = true;
      break;
    }
    if (!known) return verb + ": unknown argument " + argument;
  }
  return "";
}

// A name the user gave, as Mender.ini keeps it: the full path. Empty and the
// reason in *error when it cannot be kept.
std::string keptName(const std::string& given, const char* defaultExtension, bool mustExist, std::string* error) {
  // The length is measured on the full path with its extension, so a short name can be refused in
  // a deep folder. The longest name kept has kFieldSize - 1 characters. The empty test looks at
  // given, since name has already been through both steps.
  std::string name = absolutePath(defaultExtension ? addDefaultExtension(given, defaultExtension) : given);
  if (given.empty()) {
    *error = "an empty file name";
  } else if (name.size() >= size_t(kFieldSize)) {
    *error = name + " is longer than the " + std::to_string(kFieldSize - 1) + " characters Mender.ini keeps";
  } else if (mustExist && !os::osFileExists(name.c_str())) {
    *error = "the catalog " + name + " does not exist";
  } else {
    return name;
  }
  return "";
}

// The chosen names become the fields, and their folders the starting points,
// as the dialog's Browse buttons made them.
std::string takeOptions(const Options& options, MenderFields* fields) {
  // Stays empty as long as every name is kept, because keptName writes to it only on failure.
  // After an error the fields are half changed, and the caller must not store them.
  std::string error;
  if (options.hasSrc) {
    fields->srcFilename = keptName(options.src, nullptr, true, &error);
    if (!error.empty()) return error;
    fields->srcDirectory = directoryOf(fields->srcFilename);
  }
  if (options.hasDst) {
    fields->dstFilename = keptName(options.dst, nullptr, true, &error);
    if (!error.empty()) return error;
    fields->dstDirectory = directoryOf(fields->dstFilename);
  }
  // The patch is an output and need not exist yet. Its extension is added here, before mayReplace
  // looks, so "--patch up" is checked as up.PAT.
  if (options.hasPatch) {
    fields->patchFilename = keptName(options.patch, "PAT", false, &error);
    if (!error.empty()) return error;
    fields->outDirectory = directoryOf(fields->patchFilename);
  }
  if (options.hasDiff) {
    const char* extension = options.action == Action::UpdateDiff ? "LST" : nullptr;
    fields->diffFilename = keptName(options.diff, extension, false, &error);
    if (!error.empty()) return error;
  }
  return "";
}

void printFields(const MenderFields& fields) {
  std::printf("\nStored in Mender.ini:\n");
  std::printf("  SrcFilename   = %s\n  DstFilename   = %s\n  PatchFilename = %s\n  DiffFilename  = %s\n",
              fields.srcFilename.c_str(), fields.dstFilename.c_str(), fields.patchFilename.c_str(),
              fields.diffFilename.c_str());
  std::printf("  SrcDirectory  = %s\n  DstDirectory  = %s\n  OutDirectory  = %s\n", fields.srcDirectory.c_str(),
              fields.dstDirectory.c_str(), fields.outDirectory.c_str());
}

// Everything but Failed counts as success, so a catalog that was already up to date also gives 0.
int applyStatus(ApplyResult result) { return result == ApplyResult::Failed ? 1 : 0; }

// The dialog's save dialogs asked before replacing a file; here that is a refusal.
bool mayReplace(const std::string& file, bool force) {
  // A refusal is reported here, so the caller has nothing left to print.
  if (force || !os::osFileExists(file.c_str())) return true;
  fail(file + " exists; --force replaces it");
  return false;
}

int runCompare(const Options& options, IniFileClass& settings, const std::string& start) {
  MenderFields fields = readFields(settings, start);
  // A name that cannot be kept ends the run before writeFields, leaving Mender.ini as it was.
  std::string error = takeOptions(options, &fields);
  if (!error.empty()) return fail(error);
  // Starts as failure, so the refusals below only have to print. They still reach writeFields:
  // after "create" is refused because the patch exists, the names are stored and "create --force"
  // alone can repeat it.
  int status = 1;
  // Names that come from Mender.ini have not passed through keptName, so empty ones are caught
  // here.
  if (fields.srcFilename.empty()) {
    fail("no old catalog is stored: name it with --src");
  } else if (fields.dstFilename.empty()) {
    fail("no new catalog is stored: name it with --dst");
  } else if (options.action == Action::Create) {
    if (fields.patchFilename.empty())
      fail("no patch file is stored: name it with --patch");
    else if (mayReplace(fields.patchFilename, options.force))
      status = patchCreate(fields.srcFilename.c_str(), fields.dstFilename.c_str(), fields.patchFilename.c_str(),
                           fields.diffFilename.c_str())
                   ? 0
                   : 1;
  } else {
    if (fields.diffFilename.empty())
      fail("no difference list is stored: name it with --diff");
    else if (mayReplace(fields.diffFilename, options.force))
      status = diffUpdate(fields.srcFilename.c_str(), fields.dstFilename.c_str(), fields.diffFilename.c_str()) ? 0 : 1;
  }
  // As the dialog's Close: every field goes back, whatever the action gave.
  writeFields(settings, fields);
  return status;
}

}  // namespace

bool menderWantsHelp(int argc, const char* const* argv) {
  // Looks at every position, before any parsing, so "apply --log -h" asks for help too instead of
  // naming a log file.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
  return false;
}

void menderPrintHelp() { std::fputs(kHelp, stdout); }

int menderRun(int argc, const char* const* argv) {
  Options options;
  std::string error = parse(argc, argv, &options);
  if (!error.empty()) return fail(error + " (Mender2 --help lists the commands)");
  const std::string start = absolutePath(".");
  IniFileClass settings(kSettingsFile, 1, 0, kSettingsExtraBytes);
  switch (options.action) {
    case Action::Start: {
      UnattendedApply unattended = readUnattendedApply(settings);
      // Unattended: the settings are left as they are.
      if (unattended.requested)
        return applyStatus(patchApply(unattended.patchFile.c_str(), unattended.logFile.c_str()));
      // Writing the fields straight back is what adds the missing keys, and the list printed below
      // shows the same values that were stored.
      MenderFields fields = readFields(settings, start);
      writeFields(settings, fields);
      menderPrintHelp();
      printFields(fields);
      return 0;
    }
    case Action::Apply: {
      UnattendedApply stored = readUnattendedApply(settings);
      // Patch and log fall back separately: "apply x.pat" still logs to the stored LogFile. An
      // explicit "--patch=" does not fall back and is refused below. Names go to patchApply as
      // given, without keptName's full path or length limit.
      std::string patch = options.hasPatch ? options.patch : stored.patchFile;
      std::string log = options.hasLog ? options.log : stored.logFile;
      if (patch.empty()) return fail("no patch file: name it, or store it as ApplyPatch in Mender.ini");
      return applyStatus(patchApply(patch.c_str(), log.c_str()));
    }
    case Action::Create:
    case Action::UpdateDiff:
      return runCompare(options, settings, start);
  }
  // Each Action returns inside the switch; this gives the function a result for any other value.
  return 1;
}

}  // namespace mender
