/*
 * Checks a plist-backed settings store by writing through one object and reading through another
 * made for the same domain: in the same process, in a forked child, from several threads and
 * beside a writer that gets killed. The fixture points XDG_CONFIG_HOME into a folder of its own
 * for each test, so every domain starts without a file and the user's real settings stay out of
 * it. Tests that care about the file itself build its path from that folder and parse it directly.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/ns_number.hpp"
#include "platform/foundation/ns_user_defaults.hpp"
#include "platform/foundation/plist_file.hpp"
#include "platform/objc/retained.hpp"
#include "temp_folder.hpp"

namespace foundation = platform::foundation;
using platform::objc::Retained;
using platform_test::TempFolder;
using platform_test::write_file;

namespace {

// Callers pass get() of the returned temporary, which lives until the end of the full expression,
// so the string outlasts the call it is an argument to.
Retained<foundation::NSString> text(std::string_view value) {
    return Retained(foundation::make_ns_string(value));
}

// The result is empty when the suite name is refused, so the caller can test it like a pointer.
Retained<foundation::NSUserDefaults> defaults_for(std::string_view domain) {
    return Retained(foundation::NSUserDefaults::initWithSuiteName(text(domain).get()));
}

// Points XDG_CONFIG_HOME at a folder that does not exist yet.
class UserDefaults : public testing::Test {
  protected:
    void SetUp() override {
        config_ = folder_.path() / "config" / "nested";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_CONFIG_HOME"); }

    // Runs `body` in a child process; its exit code is the child's answer.
    template <class F>
    int in_child(F body) {
        const pid_t pid = ::fork();
        // The child must end here. Returning would run the remaining tests a second time, and exit
        // would run the inherited atexit handlers and flush copied stdio buffers.
        if (pid == 0)
            ::_exit(body());
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Exit codes lie between 0 and 255, so -1 can't be mistaken for an answer when the child
        // dies from a signal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Constructed before SetUp and destroyed after TearDown, so the folder outlives the
    // environment variable that points into it.
    TempFolder folder_;
    std::filesystem::path config_;
};

TEST_F(UserDefaults, FileLiesInTheXdgConfigFolderElseHomeConfig) {
    EXPECT_EQ(foundation::defaults_file_for_domain("dev.tovin.desktop"),
              config_ / "dev.tovin.desktop.plist");
    ::setenv("XDG_CONFIG_HOME", "relative/folder", 1);  // ignored, as XDG says
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(foundation::defaults_file_for_domain("x"),
              std::filesystem::path(home) / ".config" / "x.plist");
}

TEST_F(UserDefaults, SuiteNamesMustBePlainFileNames) {
    for (std::string_view bad : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_FALSE(defaults_for(bad)) << bad;
    }
    // The explicit length of 3 carries the NUL inside the name; read as a C string it would stop
    // at "a", which is a plain file name.
    EXPECT_FALSE(Retained(foundation::NSUserDefaults::initWithSuiteName(
        Retained(foundation::NSString::initWithBytes("a\0b", 3, 4)).get())));
}

TEST_F(UserDefaults, ValuesSurviveIntoAnotherProcess) {
    auto defaults = defaults_for("dev.tovin.roundtrip");
    defaults->setBool_forKey(true, text("notification.enabled").get());
    defaults->setBool_forKey(false, text("notification.everything").get());
    defaults->setObject_forKey(text("通知").get(), text("label").get());

    // The folder is made private on the first write.
    struct stat info {};
    ASSERT_EQ(::stat(config_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Each check in the child has its own nonzero code, so the parent's failure message tells
    // which value did not survive.
    const int answer = in_child([] {
        auto fresh = defaults_for("dev.tovin.roundtrip");
        if (!fresh->boolForKey(text("notification.enabled").get()))
            return 1;
        if (fresh->boolForKey(text("notification.everything").get()))
            return 2;
        Retained<platform::objc::Object> label(fresh->objectForKey(text("label").get()));
        // objectForKey returns a general object and static_cast checks nothing, so the class has
        // to be tested before view() is called.
        if (!platform::objc::object_isKindOfClass(label.get(),
                                                  foundation::NSString::objc_class()) ||
            static_cast<foundation::NSString*>(label.get())->view() != "通知") {
            return 3;
        }
        fresh->setBool_forKey(true, text("notification.muteNewMessages").get());
        return 0;
    });
    ASSERT_EQ(answer, 0);
    // A new object reads what the child wrote. Finding the old key beside the new one shows that
    // the child's set added to the stored values instead of replacing them.
    auto reread = defaults_for("dev.tovin.roundtrip");
    EXPECT_TRUE(reread->boolForKey(text("notification.muteNewMessages").get()));
    EXPECT_TRUE(reread->boolForKey(text("notification.enabled").get()));
}

TEST_F(UserDefaults, BoolForKeyReadsWhatAnotherWriterStored) {
    auto defaults = defaults_for("dev.tovin.kinds");
    // Values are stored as strings and numbers rather than with setBool_forKey, so the reader has
    // to convert them: the number 3 counts as true, 0.0 as false.
    const struct {
        const char* key;
        Retained<platform::objc::Object> value;
        bool expected;
    } cases[] = {
        {"yes", Retained<platform::objc::Object>(text("YES").release()), true},
        {"true", Retained<platform::objc::Object>(text("true").release()), true},
        {"one", Retained<platform::objc::Object>(text("1").release()), true},
        {"no", Retained<platform::objc::Object>(text("no").release()), false},
        {"number", Retained<platform::objc::Object>(foundation::NSNumber::numberWithLongLong(3)),
         true},
        {"zero", Retained<platform::objc::Object>(foundation::NSNumber::numberWithDouble(0)),
         false},
    };
    for (const auto& c : cases)
        defaults->setObject_forKey(c.value.get(), text(c.key).get());
    auto reread = defaults_for("dev.tovin.kinds");
    for (const auto& c : cases)
        EXPECT_EQ(reread->boolForKey(text(c.key).get()), c.expected) << c.key;
    EXPECT_FALSE(reread->boolForKey(text("missing").get()));
    EXPECT_FALSE(Retained<platform::objc::Object>(reread->objectForKey(text("missing").get())));

    // Null clears the key. It held the string YES and read as true above, so false from a new
    // object means the change reached the file.
    reread->setObject_forKey(nullptr, text("yes").get());
    EXPECT_FALSE(defaults_for("dev.tovin.kinds")->boolForKey(text("yes").get()));
}

TEST_F(UserDefaults, AnUnreadableFileReadsAsEmptyAndIsKeptUntilTheNextSet) {
    const auto file = config_ / "dev.tovin.broken.plist";
    const std::string garbage = "<plist><dict><key>notification.enabled</key><tr";
    write_file(file, garbage);

    auto defaults = defaults_for("dev.tovin.broken");
    EXPECT_FALSE(defaults->boolForKey(text("notification.enabled").get()));
    EXPECT_EQ(foundation::read_whole_file(file), garbage);

    defaults->setBool_forKey(true, text("notification.everything").get());
    auto data = foundation::read_whole_file(file);
    ASSERT_TRUE(data);
    foundation::PlistPtr root = foundation::parse_plist(*data);
    ASSERT_TRUE(root);
    // The set started from an empty dictionary: notification.enabled, although its key was
    // complete in the broken text, is not carried over.
    EXPECT_EQ(plist_dict_get_size(root.get()), 1u);
    EXPECT_TRUE(
        defaults_for("dev.tovin.broken")->boolForKey(text("notification.everything").get()));
}

TEST_F(UserDefaults, AWriterKilledAtAnyMomentLeavesAWholeFile) {
    const auto file = config_ / "dev.tovin.atomic.plist";
    // A large value makes each write take long enough to be interrupted in the middle.
    const std::string big(256 * 1024, 'x');
    // This first write finishes before any child starts, so every read in the loop below must find
    // a file.
    defaults_for("dev.tovin.atomic")->setObject_forKey(text(big).get(), text("payload").get());

    // The fixed seed gives the same series of delays on every run.
    std::mt19937 random(12345);
    int reads = 0;
    for (int round = 0; round < 20; ++round) {
        const pid_t writer = ::fork();
        if (writer == 0) {
            auto defaults = defaults_for("dev.tovin.atomic");
            for (unsigned i = 0;; ++i) {
                defaults->setObject_forKey(text(big + std::to_string(i)).get(),
                                           text("payload").get());
            }
        }
        // The delay runs from 1,000 to 40,999 microseconds, so kills land at different points of a
        // write. Until then the parent keeps reading, and each read must give a complete
        // dictionary, whichever write it comes from.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 40000 + 1000);
        while (std::chrono::steady_clock::now() < deadline) {
            auto data = foundation::read_whole_file(file);
            ASSERT_TRUE(data) << "round " << round;
            foundation::PlistPtr root = foundation::parse_plist(*data);
            ASSERT_TRUE(root) << "torn file in round " << round;
            ASSERT_EQ(plist_get_node_type(root.get()), PLIST_DICT);
            ++reads;
        }
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        // The writer has been reaped by now, so this reads exactly what the kill left on disk.
        auto data = foundation::read_whole_file(file);
        ASSERT_TRUE(data && foundation::parse_plist(*data)) << "torn file after kill " << round;
    }
    EXPECT_GT(reads, 0);
    // Killed writers leave at most their temporary files behind, never a half-written target.
    auto defaults = defaults_for("dev.tovin.atomic");
    Retained<platform::objc::Object> payload(defaults->objectForKey(text("payload").get()));
    ASSERT_TRUE(payload);
    // The number after the first 256 KiB depends on which write came last, so it is left out of
    // the comparison.
    EXPECT_EQ(static_cast<foundation::NSString*>(payload.get())->view().substr(0, big.size()), big);
}

TEST_F(UserDefaults, ConcurrentSettersLoseNothing) {
    auto defaults = defaults_for("dev.tovin.threads");
    std::vector<std::thread> threads;
    // Four threads share one object and write ten keys each, 40 in all, with no key in common. A
    // setter that saved a stale copy of the values would drop another thread's key, and the new
    // object below would read it as false.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&defaults, t] {
            for (int i = 0; i < 10; ++i) {
                defaults->setBool_forKey(
                    true, text("k" + std::to_string(t) + "." + std::to_string(i)).get());
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    auto reread = defaults_for("dev.tovin.threads");
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 10; ++i) {
            EXPECT_TRUE(
                reread->boolForKey(text("k" + std::to_string(t) + "." + std::to_string(i)).get()));
        }
    }
}

}  // namespace
