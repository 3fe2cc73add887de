/*
 * Runs a benchmark program a second time under callgrind and carries its instruction counts back
 * to the first process. countInChild() makes a temporary directory, forks, starts valgrind on the
 * same program and waits for it to end. In that second process InstructionCounter finds the
 * directory in its arguments, gathers result lines in memory and writes them out when destroyed.
 * The parent parses that file into counts and failures by name, then removes the directory unless
 * asked to keep it. Lookups through of() and ratio() work on those maps alone.
 */
#include <slyrbench/Instructions.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace slyrbench {

namespace {

// Shared by both processes: countInChild() appends the directory to it, and the InstructionCounter
// constructor cuts it off again.
const char kChildFlag[] = "--callgrind-child=";
const char kCounts[] = "counts.tsv";

// Names travel in tab-separated lines.
std::string clean(std::string s)
{
    for (char& c : s)
        if (c == '\t' || c == '\n')
            c = ' ';
    return s;
}

// The last n lines of a file: with 100 lines and n = 30 it starts at index 70. A shorter file
// comes back whole, and one that cannot be opened gives an empty string.
std::string lastLines(const std::string& path, size_t n)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string text;
    // The sizes are unsigned, so the comparison must come before the subtraction, which would wrap
    // for a short file.
    for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

} // namespace

// Compacts argv in place, keeping the order of the other arguments: {prog,
// --callgrind-child=/tmp/d, -x} becomes {prog, -x} with *argc = 2. Construct it before other
// argument parsing that would reject the flag.
InstructionCounter::InstructionCounter(int* argc, char** argv)
{
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], kChildFlag, sizeof kChildFlag - 1) == 0)
            mDir = argv[i] + sizeof kChildFlag - 1;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    argv[kept] = nullptr;
    // Outside valgrind the callgrind requests do nothing, so no dump would appear to read totals
    // from.
    if (active() && !RUNNING_ON_VALGRIND) {
        std::fprintf(stderr, "bench: %s is for a run under callgrind\n", kChildFlag);
        std::exit(2);
    }
}

// The only place the figures reach the disk: a child that ends without destroying the counter
// hands nothing to the parent.
InstructionCounter::~InstructionCounter()
{
    if (!active())
        return;
    std::ofstream out(mDir + "/" + kCounts);
    for (const std::string& line : mLines)
        out << line << "\n";
}

// Relies on mParts matching callgrind's own dump numbering, so every dump in the child has to go
// through here. The number advances even when no totals are found.
bool InstructionCounter::dump(const std::string& name, unsigned long long* totals)
{
    const std::string tag = clean(name);
    CALLGRIND_DUMP_STATS_AT(tag.c_str());
    // The child runs with --callgrind-out-file=DIR/callgrind.out: the n-th
    // dump is DIR/callgrind.out.n.
    const std::string path = mDir + "/callgrind.out." + std::to_string(++mParts);
    std::ifstream in(path);
    bool found = false;
    for (std::string line; std::getline(in, line);) {
        // The prefix is eight characters long, and strtoull stops at the first non-digit after the
        // number: "totals: 25700" gives 25700.
        if (line.compare(0, 8, "totals: ") == 0) {
            *totals = std::strtoull(line.c_str() + 8, nullptr, 10);
            found = true;
        }
    }
    // SLYR_CALLGRIND_KEEP=1 keeps the dumps, for callgrind_annotate.
    const char* keep = std::getenv("SLYR_CALLGRIND_KEEP");
    if (keep == nullptr || std::strcmp(keep, "1") != 0)
        std::remove(path.c_str());
    // count() returns without calling record() after this, so the name gets a reason in place of a
    // figure.
    if (!found)
        fail(name, "no totals in " + path);
    return found;
}

// With k = 256, totals of 25700 and 51300 differ by 25600, which makes 100.00 per call; the 100
// instructions spent once per run cancel out.
void InstructionCounter::record(const std::string& name, double perCall)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", perCall);
    mLines.push_back("count\t" + clean(name) + "\t" + text);
}

// The reason is cleaned too, since a newline in it would split the record in two.
void InstructionCounter::fail(const std::string& name, const std::string& why)
{
    mLines.push_back("fail\t" + clean(name) + "\t" + clean(why));
}

InstructionCounts InstructionCounts::notCounted()
{
    return InstructionCounts();
}

InstructionCounts InstructionCounts::countInChild(const char* self,
                                                  const std::vector<std::string>& args)
{
    InstructionCounts counts;
    counts.mAsked = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
            std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/slyr-callgrind-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> dirBuffer(pattern.begin(), pattern.end());
    dirBuffer.push_back('\0');
    if (mkdtemp(dirBuffer.data()) == nullptr) {
        counts.mError =
                std::string("cannot make a directory for callgrind: ") + std::strerror(errno);
        return counts;
    }
    const std::string dir = dirBuffer.data();
    const std::string log = dir + "/valgrind.log";
    const char* env = std::getenv("SLYR_VALGRIND");
    const std::string valgrind = env != nullptr && *env ? env : "valgrind";

    std::vector<std::string> command = {valgrind,
                                        "--tool=callgrind",
                                        "--collect-atstart=no",
                                        "--dump-instr=no",
                                        "--dump-line=no",
                                        "--callgrind-out-file=" + dir + "/callgrind.out",
                                        self,
                                        kChildFlag + dir};
    command.insert(command.end(), args.begin(), args.end());
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // llvmpipe draws the scenes on the calling thread: under valgrind,
        // which runs one thread at a time, its drawing threads only cost.
        setenv("LP_NUM_THREADS", "0", 0);
        // Keeps the child's output, its own table rows included, out of the parent's, which is
        // read line by line.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        // These pointers refer into the strings of command, which must stay unchanged until execvp
        // has taken them.
        std::vector<char*> argv;
        for (std::string& s : command)
            argv.push_back(&s[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
        // 127 is the status the parent reports as a missing valgrind. _exit skips the exit
        // handlers and stdio buffers copied from the parent.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        counts.mError = std::string("cannot run callgrind: ") + std::strerror(errno);
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
        counts.mError = "no " + valgrind + " to count with (install valgrind)";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        counts.mError = "the run under callgrind failed";
        std::fprintf(stderr, "bench: the run under callgrind failed; the end of %s:\n%s",
                     log.c_str(), lastLines(log, 30).c_str());
    }
    // Read whatever the exit status was, so figures written before a failure still count. Without
    // the file the loop does not run and both maps stay empty.
    std::ifstream in(dir + "/" + kCounts);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string kind, name, value;
        std::getline(fields, kind, '\t');
        std::getline(fields, name, '\t');
        // Takes the rest of the line as the value. When a name occurs twice within a kind, the
        // later line wins.
        std::getline(fields, value);
        if (kind == "count")
            counts.mCounts[name] = std::strtod(value.c_str(), nullptr);
        else if (kind == "fail")
            counts.mFailures[name] = value;
    }
    // A failed run's log has been printed; SLYR_CALLGRIND_KEEP=1 keeps the
    // dumps for callgrind_annotate.
    const char* keep = std::getenv("SLYR_CALLGRIND_KEEP");
    if (keep != nullptr && std::strcmp(keep, "1") == 0) {
        std::fprintf(stderr, "bench: callgrind's dumps kept in %s\n", dir.c_str());
    } else {
        // The error_code overload keeps a failed removal from throwing and losing the counts.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    return counts;
}

// A count takes precedence over a recorded failure, and a failure of that name over the error of
// the whole run.
Figure InstructionCounts::of(const std::string& name) const
{
    if (!mAsked)
        return Figure::notAsked();
    const auto found = mCounts.find(name);
    if (found != mCounts.end())
        return Figure::exactly(found->second);
    const auto failed = mFailures.find(name);
    if (failed != mFailures.end())
        return Figure::missing(failed->second);
    return Figure::missing(mError.empty() ? "not counted" : mError);
}

// The first operand without a figure passes on its own reason. Counts of 150 and 100 give 1.5.
Figure InstructionCounts::ratio(const std::string& a, const std::string& b) const
{
    const Figure x = of(a), y = of(b);
    if (!x.asked)
        return x;
    if (!x.measured)
        return x;
    if (!y.measured)
        return y;
    // Guards the division: a zero count would give infinity or NaN.
    if (y.value <= 0)
        return Figure::missing(b + " counted no instructions");
    return Figure::exactly(x.value / y.value);
}

} // namespace slyrbench
