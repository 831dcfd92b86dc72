// The real zelbrim killed in the middle of its save: a full stack (400 items of 31999
// bytes, the most an item size of 32000 writes), a new copy on the clipboard, SIGTERM,
// then SIGKILL after a random delay. After each run the data file parses whole and is the
// old one or the new one, the settings file is as it was, and nothing a killed save left
// behind survives the next start. ZELBRIM_CRASH_RUNS sets the number of runs (36 by
// default); the seed of the delays is printed, and ZELBRIM_CRASH_SEED runs them again.
#include "x11/zelbrim_process.h"

#include <map>
#include <random>
#include <sys/stat.h>

namespace {

using namespace x11test::app;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 400;
constexpr unsigned kItemSize = 32000;
constexpr size_t kItemBytes = kItemSize - 1;
const std::string kHeader = StackFile({}, kItemSize);

// The stack records of a data file, newest first; false when it does not parse whole.
bool StackOf(const std::string& bytes, std::vector<std::string>& items) {
    items.clear();
    if (bytes.compare(0, 6, kHeader) != 0)
        return false;
    size_t at = 6;
    while (at < bytes.size()) {
        if (at + 8 > bytes.size() || bytes.compare(at, 4, kStackRecordTag) != 0)
            return false;
        size_t length = static_cast<unsigned char>(bytes[at + 4]) |
                        (static_cast<unsigned char>(bytes[at + 5]) << 8);
        if (at + 8 + length + 1 > bytes.size() || bytes[at + 8 + length] != 0)
            return false;
        items.push_back(bytes.substr(at + 8, length));
        at += 8 + length + 1;
    }
    return true;
}

// What tells one file of a name from another made under the same name later.
struct Seen {
    ino_t inode;
    long long changed;
    bool operator==(const Seen&) const = default;
};

class ZelbrimCrash : public ZelbrimX11 {
  protected:
    std::string C() const { return home_ + "/data/zelvanes"; }

    // Every file under the home but the data and settings files.
    std::map<std::string, Seen> Others() {
        std::map<std::string, Seen> found;
        for (const auto& e : fs::recursive_directory_iterator(home_)) {
            if (e.is_directory())
                continue;
            std::string name = fs::relative(e.path(), home_).string();
            if (name == "data/zelvanes/Zelbrim.dat" || name == "data/zelvanes/ZELVANES.INI")
                continue;
            struct stat st {};
            lstat(e.path().c_str(), &st);
            found[name] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
        }
        return found;
    }

    // The program's exit status once it has ended, -1 while it runs.
    int Ended(pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != pid)
            return -1;
        pids_.erase(std::remove(pids_.begin(), pids_.end(), pid), pids_.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

} // namespace

TEST_F(ZelbrimCrash, AKillInTheMiddleOfTheSaveLeavesTheOldFileOrTheNewOneAndNothingElse) {
    // The full stack, each item its own text.
    std::vector<std::string> stack;
    for (int i = 0; i < kItems; ++i) {
        std::string t = "item " + std::to_string(i) + " ";
        while (t.size() < kItemBytes)
            t += char('a' + (t.size() * 7 + i) % 26);
        stack.push_back(t);
    }
    fs::create_directories(C());
    std::ofstream(C() + "/ZELVANES.INI", std::ios::binary)
        << "[Zelbrim]\r\nClipDir=C:\\\r\nSizes=32000,400,2\r\n";
    std::ofstream(C() + "/Zelbrim.dat", std::ios::binary) << StackFile(stack, kItemSize);

    // A clean run first, as the runs below go: the settings as the program keeps them, and
    // the time that its end takes, over which the kills below are spread.
    pid_t pid = Start();
    ASSERT_TRUE(WaitForPopupOf(pid));
    Copy("copied in the clean run");
    ASSERT_TRUE(CopyTaken());
    auto termAt = Clock::now();
    kill(pid, SIGTERM);
    int status = -1;
    while ((status = Ended(pid)) < 0 && Clock::now() - termAt < 60s)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(status, 0);
    auto endTakes = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - termAt);
    EndLastChild();
    stack.insert(stack.begin(), "copied in the clean run");
    stack.pop_back();
    const std::string settings = ReadFile(C() + "/ZELVANES.INI");
    ASSERT_EQ(ReadFile(C() + "/Zelbrim.dat"), StackFile(stack, kItemSize));
    ASSERT_TRUE(Others().empty());

    int runs = 36;
    if (const char* n = std::getenv("ZELBRIM_CRASH_RUNS"))
        runs = std::max(1, std::atoi(n));
    unsigned seed = std::random_device{}();
    if (const char* s = std::getenv("ZELBRIM_CRASH_SEED"))
        seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
    std::printf("%d runs, seed %u; a clean end takes %lld ms\n", runs, seed,
                static_cast<long long>(endTakes.count() / 1000));
    std::mt19937 random(seed);
    // From the signal to well past the end of a whole save.
    std::uniform_int_distribution<long long> delay(0, endTakes.count() * 5 / 4);

    int killed = 0, newFiles = 0, inTheWrite = 0;
    std::map<std::string, Seen> left;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run) + ", seed " + std::to_string(seed));
        pid = Start();
        ASSERT_TRUE(WaitForPopupOf(pid));
        std::string text = "copied in run " + std::to_string(run);
        Copy(text);
        // Every other run ends once the copy has been read, the others at once: both
        // files must be whole.
        if (run % 2 == 0) {
            ASSERT_TRUE(CopyTaken());
        }
        kill(pid, SIGTERM);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        status = Ended(pid);
        if (status < 0) {
            kill(pid, SIGKILL);
            ++killed;
            ASSERT_TRUE(WaitUntil([&] { return (status = Ended(pid)) >= 0; }, 60s));
        }
        ASSERT_TRUE(status == 0 || status == 128 + SIGKILL) << status;
        EndLastChild(); // the copy

        std::vector<std::string> now;
        ASSERT_TRUE(StackOf(ReadFile(C() + "/Zelbrim.dat"), now))
            << "the data file does not parse whole";
        std::vector<std::string> newer{text};
        newer.insert(newer.end(), stack.begin(), stack.end() - 1);
        if (now == newer) {
            stack = newer;
            ++newFiles;
        } else {
            ASSERT_TRUE(now == stack) << "the data file is neither the old one nor the new one";
        }
        EXPECT_EQ(ReadFile(C() + "/ZELVANES.INI"), settings);

        // What the run before left, this run's start removed: its save came after it.
        std::map<std::string, Seen> others = Others();
        for (const auto& [name, seen] : left) {
            auto it = others.find(name);
            EXPECT_FALSE(it != others.end() && it->second == seen)
                << name << ", left by an earlier run, is still there";
        }
        inTheWrite += others.empty() ? 0 : 1; // a kill in the write leaves its new file
        left = others;
    }
    std::printf("%d of %d runs killed, %d of them in the write; %d wrote the new file\n", killed,
                runs, inTheWrite, newFiles);

    // A start and a clean end after the last kill leave no file but the program's two.
    pid = Start();
    ASSERT_TRUE(WaitForPopupOf(pid));
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return Ended(pid) == 0; }, 60s));
    std::vector<std::string> now;
    ASSERT_TRUE(StackOf(ReadFile(C() + "/Zelbrim.dat"), now));
    EXPECT_EQ(now, stack);
    std::string names;
    for (const auto& [name, seen] : Others())
        names += " " + name;
    EXPECT_EQ(names, "") << "files left behind";
}
