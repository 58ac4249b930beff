// veld-crypt: enciphers or deciphers a file or a whole tree of files in the encrypted file
// format of encoded scripts and resources (RC4 of the whole file under the pass phrase, no
// header), with this build's pass phrase or one read from a file.
#include "ConsoleOutput.h"
#include "crypto/RC4Crypt.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: veld-crypt encode|decode [--pass-file FILE] [--quiet] SRC DST\n"
    "  Enciphers (encode) or deciphers (decode) SRC into DST; both are the same RC4 transform.\n"
    "  A directory SRC is processed whole into the directory DST, keeping its layout (regular\n"
    "  files only; symbolic links are skipped, never followed). A file SRC with an existing\n"
    "  directory DST is written into it under its own name. The input is never overwritten.\n"
    "  --pass-file FILE  the pass phrase is FILE's first line (without its newline) instead of\n"
    "                    this build's: exactly 75 printable ASCII characters, as every build's\n"
    "  --quiet           no progress or summary lines\n"
    "  --help, --version this text, or the version\n";

struct Options {
    std::string verb;
    std::string passFile;
    bool quiet = false;
    std::string source;
    std::string destination;
};

// Exit status 2 stands for a command line that cannot be used, and the usage text follows the
// message. Failures of the work itself go through fail and give 1, so a calling script can tell
// the two apart.
[[noreturn]] void usageError(const std::string& message) {
    fprintf(stderr, "veld-crypt: %s\n%s", message.c_str(), kUsage);
    exit(2);
}

[[noreturn]] void fail(const std::string& message) {
    fprintf(stderr, "veld-crypt: %s\n", message.c_str());
    exit(1);
}

// A pass phrase is a build setting of exactly this many printable ASCII characters; a phrase of
// another form would encode files that no build can read.
constexpr size_t kPassPhraseLength = 75;

// Options may stand before, between or after the three positional words: "encode --quiet a b"
// leaves encode, a and b. Arguments are taken strictly from left to right, so --help wins over a
// mistake that comes after it, but not over one before it.
Options parseOptions(int argc, char** argv) {
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pass-file") {
            // Stepping i here consumes the file name, so a name that begins with '-' is taken as
            // the value and not read as an option.
            if (++i >= argc)
                usageError("--pass-file needs a file");
            options.passFile = argv[i];
        } else if (arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            exit(0);
        } else if (arg == "--version") {
            printf("veld-crypt %s\n", VELD_VERSION);
            // The size test lets a lone "-" through as a positional word.
            exit(0);
        } else if (arg.size() > 1 && arg[0] == '-') {
            usageError("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 3)
        usageError("expected encode or decode, SRC and DST");
    options.verb = positional[0];
    if (options.verb != "encode" && options.verb != "decode")
        usageError("unknown command " + options.verb);
    options.source = positional[1];
    options.destination = positional[2];
    return options;
}

// The pass phrase in a file: its first line, without "\n" or "\r\n". Never printed. One that is not
// a pass phrase is refused like a bad command line (status 2).
std::string readPassFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        fail("cannot read the pass file " + path);
    std::string phrase;
    std::getline(in, phrase);
    if (!phrase.empty() && phrase.back() == '\r')
        phrase.pop_back();
    const std::string rule =
        "; a pass phrase is exactly " + std::to_string(kPassPhraseLength) + " printable ASCII characters";
    auto refuse = [&](const std::string& what) {
        fprintf(stderr, "veld-crypt: the pass file %s %s%s\n", path.c_str(), what.c_str(), rule.c_str());
        exit(2);
    };
    if (phrase.size() != kPassPhraseLength)
        refuse("holds a first line of " + std::to_string(phrase.size()) + " characters");
    for (size_t i = 0; i < phrase.size(); ++i)
        if (static_cast<unsigned char>(phrase[i]) < 0x20 || static_cast<unsigned char>(phrase[i]) > 0x7E)
            refuse("holds a byte that is not printable ASCII at character " + std::to_string(i + 1));
    return phrase;
}

using FileId = std::pair<dev_t, ino_t>;

struct Job {
    std::string source;
    std::string destination;
    off_t size;
};

// The whole run is planned before anything is written. That way inputs is complete when main
// checks the first destination, and Progress knows its totals from the start.
struct Plan {
    std::vector<std::string> directories; // to make, parents first
    std::vector<Job> jobs;
    std::set<FileId> inputs; // every input file, by identity: none may be written
    off_t totalBytes = 0;
};

std::string joinPath(const std::string& directory, const std::string& name) {
    // A trailing slash is not doubled: "out/" and "a" give "out/a", just as "out" and "a" do. An
    // empty directory gives the bare name.
    return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

void planTree(const std::string& source, const std::string& destination, Plan& plan) {
    DIR* dir = opendir(source.c_str());
    if (!dir)
        fail("cannot open the directory " + source + ": " + strerror(errno));
    // The names are collected and the directory closed before the recursion, so a deep tree does
    // not hold one open directory per level.
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        std::string from = joinPath(source, name);
        std::string to = joinPath(destination, name);
        struct stat info;
        // lstat describes a link itself and not its target, so links fall into the skipped branch
        // below. With stat, a link to a parent directory would send the recursion round in
        // circles.
        if (lstat(from.c_str(), &info) != 0)
            fail("cannot read " + from + ": " + strerror(errno));
        if (S_ISDIR(info.st_mode)) {
            // Added before descending, so a parent always precedes its children. main depends on
            // this order, since mkdir makes only one level at a time.
            plan.directories.push_back(to);
            planTree(from, to, plan);
        } else if (S_ISREG(info.st_mode)) {
            plan.jobs.push_back({from, to, info.st_size});
            plan.inputs.insert({info.st_dev, info.st_ino});
            plan.totalBytes += info.st_size;
        } else {
            fprintf(stderr, "veld-crypt: skipped %s (not a regular file or directory)\n", from.c_str());
        }
    }
}

// The canonical path of path, or of its nearest existing parent plus the rest.
std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    // realpath fails for a path that does not exist yet, so the last part is cut off and the rest
    // tried again. If only /data exists, "/data/new/out" is resolved as /data, and "/new" and
    // "/out" are put back as the calls return.
    if (realpath(path.c_str(), resolved))
        return resolved;
    size_t slash = path.find_last_of('/');
    // A bare name has no parent to cut to, so it is placed in the working directory.
    if (slash == std::string::npos)
        return canonical(".") + "/" + path;
    // The parent is the root here; cutting at the slash would leave an empty string to resolve.
    if (slash == 0)
        return path;
    return canonical(path.substr(0, slash)) + path.substr(slash);
}

// A common prefix alone is not enough: "/a/bc" starts with "/a/b" but lies beside it, so the next
// character must be a slash. The test of directory.back() is for the root, whose prefix already
// ends in one. Equal paths count as inside.
bool isInside(const std::string& path, const std::string& directory) {
    return path == directory || (path.size() > directory.size() && path.compare(0, directory.size(), directory) == 0 &&
                                 (directory.back() == '/' || path[directory.size()] == '/'));
}

Plan makePlan(const Options& options) {
    Plan plan;
    struct stat info;
    // stat follows links, so a SRC that is itself a link is accepted, unlike links found within a
    // tree.
    if (stat(options.source.c_str(), &info) != 0)
        fail("cannot read " + options.source + ": " + strerror(errno));
    if (S_ISDIR(info.st_mode)) {
        // Both paths are made canonical first, so that relative names and links compare by where
        // they really lead. With the output inside the input, a second run would take the first
        // run's results as its inputs.
        if (isInside(canonical(options.destination), canonical(options.source)))
            fail("the output " + options.destination + " lies inside the input " + options.source);
        plan.directories.push_back(options.destination);
        planTree(options.source, options.destination, plan);
        return plan;
    }
    if (!S_ISREG(info.st_mode))
        fail(options.source + " is not a regular file or directory");
    std::string destination = options.destination;
    struct stat target;
    // A DST that is absent or a plain file is used as it stands. With an existing directory "out",
    // the source "dir/a.txt" goes to "out/a.txt".
    if (stat(destination.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        size_t slash = options.source.find_last_of('/');
        destination =
            joinPath(destination, slash == std::string::npos ? options.source : options.source.substr(slash + 1));
    }
    plan.jobs.push_back({options.source, destination, info.st_size});
    plan.inputs.insert({info.st_dev, info.st_ino});
    plan.totalBytes = info.st_size;
    return plan;
}

std::string mebibytes(off_t bytes) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << static_cast<double>(bytes) / (1024.0 * 1024.0) << " MiB";
    return text.str();
}

// Progress on standard error, at most once a second and only once a run has taken a second.
class Progress {
public:
    Progress(bool quiet, size_t files, off_t bytes) : m_quiet(quiet), m_files(files), m_bytes(bytes) {}
    void advance(off_t bytes) {
        // The counts grow before the early return, so a report that follows several silent calls
        // still shows the full totals.
        ++m_doneFiles;
        m_doneBytes += bytes;
        auto now = std::chrono::steady_clock::now();
        if (m_quiet || now - m_lastReport < std::chrono::seconds(1))
            return;
        m_lastReport = now;
        fprintf(stderr, "veld-crypt: %zu/%zu files, %s of %s\n", m_doneFiles, m_files, mebibytes(m_doneBytes).c_str(),
                mebibytes(m_bytes).c_str());
    }

private:
    bool m_quiet;
    size_t m_files;
    off_t m_bytes;
    size_t m_doneFiles = 0;
    off_t m_doneBytes = 0;
    // Counting from construction is what keeps a run of less than a second silent. The steady
    // clock does not jump when the system time is changed.
    std::chrono::steady_clock::time_point m_lastReport = std::chrono::steady_clock::now();
};

} // namespace

int main(int argc, char** argv) {
    veld_tools::makeOutputFollowable();
    Options options = parseOptions(argc, argv);
    std::string key = options.passFile.empty() ? VELD::RC4Crypt::rcKey : readPassFile(options.passFile);
    Plan plan = makePlan(options);

    for (const std::string& directory : plan.directories) {
        struct stat info;
        // A failed mkdir is accepted when the directory is already there, which lets a run go into
        // an existing output tree. The process's umask narrows the 0777.
        if (mkdir(directory.c_str(), 0777) != 0 && (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
            fail("cannot make the directory " + directory + ": " + strerror(errno));
    }
    Progress progress(options.quiet, plan.jobs.size(), plan.totalBytes);
    // The first failure ends the run; files written by earlier jobs stay in place.
    for (const Job& job : plan.jobs) {
        struct stat info;
        // Device and inode are compared instead of names, so a destination that is a hard or
        // symbolic link to an input is caught too. The test covers the inputs of all jobs, not
        // just this one. A destination that does not exist yet cannot be an input.
        if (stat(job.destination.c_str(), &info) == 0 && plan.inputs.count({info.st_dev, info.st_ino}))
            fail("refusing to overwrite the input " + job.destination);
        if (!VELD::RC4Crypt::RC4EnFile(job.source.c_str(), job.destination.c_str(), key.c_str()))
            fail("cannot write " + job.destination + " from " + job.source);
        progress.advance(job.size);
    }
    // The verb matters only for this wording, as both directions run the same transform above.
    if (!options.quiet)
        fprintf(stderr, "veld-crypt: %s %zu %s (%s) into %s\n", options.verb == "encode" ? "encoded" : "decoded",
                plan.jobs.size(), plan.jobs.size() == 1 ? "file" : "files", mebibytes(plan.totalBytes).c_str(),
                options.destination.c_str());
    return 0;
}
