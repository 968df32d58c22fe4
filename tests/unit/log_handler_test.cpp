// The library's lines go to the program's handler when it sets one, and
// to standard output, word for word, when it does not.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QVFLANFinderLib.h"

namespace {

// Has no lock: the second thread is joined before the lines are read, and the two calls do not
// overlap.
struct Heard {
    std::vector<std::string> lines;
    std::vector<std::thread::id> threads;
};

// Keeps a copy of the text, so nothing depends on how long the pointer stays valid.
void Record(const char* line, void* userData)
{
    Heard* heard = static_cast<Heard*>(userData);
    heard->lines.push_back(line);
    heard->threads.push_back(std::this_thread::get_id());
}

// A call that prints the parameter line: a null handle.
std::string PrintedByABadCall()
{
    fflush(stdout);
    testing::internal::CaptureStdout();
    EXPECT_EQ(QVFFinderSearch(nullptr, 0), QVF_ERR_FAILED);
    fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(LogHandler, TakesEachLineWithoutItsEndInsteadOfStandardOutput)
{
    Heard heard;
    // The address of heard comes back as userData in each call of Record.
    QVFSetLogHandler(&Record, &heard);
    EXPECT_EQ(PrintedByABadCall(), "");
    std::thread other([] { QVFGetCameraNum(nullptr); });
    other.join();
    // Must happen before heard goes out of scope, or a later line would be recorded into a dead
    // object.
    QVFSetLogHandler(nullptr, nullptr);

    // ASSERT, because the lines below index both entries.
    ASSERT_EQ(heard.lines.size(), 2u);
    EXPECT_EQ(heard.lines[0], "QVF Lib: Error of parameter!");
    EXPECT_EQ(heard.lines[1], "QVF Lib: Error of parameter!");
    // Each line on the thread that made it.
    EXPECT_EQ(heard.threads[0], std::this_thread::get_id());
    EXPECT_NE(heard.threads[1], std::this_thread::get_id());
}

TEST(LogHandler, NullHandlerRestoresStandardOutput)
{
    Heard heard;
    QVFSetLogHandler(&Record, &heard);
    // The null handler decides, even though userData is not null.
    QVFSetLogHandler(nullptr, &heard);
    EXPECT_EQ(PrintedByABadCall(), "QVF Lib: Error of parameter!\n");
    EXPECT_TRUE(heard.lines.empty());
}

TEST(LibraryText, VersionAndAResultTextForEveryCode)
{
    EXPECT_STREQ(QVFGetVersion(), QVF_EXPECTED_VERSION);
    std::set<std::string> texts;
    for (int code : {QVF_OK, QVF_ERR_FAILED, QVF_ERR_AUTH, QVF_ERR_NULL_POINTER, QVF_ERR_TOO_SMALL,
                     QVF_ERR_NOTHING, QVF_ERR_AUTH_LOCKED}) {
        const std::string text = QVFResultText(code);
        EXPECT_FALSE(text.empty()) << code;
        texts.insert(text);
    }
    // The set drops equal texts, so seven entries mean seven different sentences.
    EXPECT_EQ(texts.size(), 7u) << "every code has its own sentence";
    // Shares its sentence with QVF_ERR_TOO_SMALL, so adding it to the loop would not raise the
    // count.
    EXPECT_STREQ(QVFResultText(QVF_ERR_CAP_TOO_SMALL), QVFResultText(QVF_ERR_TOO_SMALL));
    // An unknown code still gets a text, not a null pointer.
    EXPECT_STREQ(QVFResultText(-99), "unknown result code");
}

}  // namespace
