// Copying an item back moves it to the top, also when its copy is larger than the capture
// stores: Append and Edit act on the first item and rely on that move.
#include "app_session.h"

#include "stack/stack_ops.h"

#include <algorithm>

using win16::testing::Desktop;

namespace {

using Texts = std::vector<std::string>;

TEST_F(AppSession, AnItemCopiedBackMovesToTheTopWhateverItsSize) {
    // With 32000 bytes per item the capture stores blocks of up to 31998 bytes; the copy
    // back's block holds the text and three NULs. Items longer than the capture takes come
    // from a data file.
    Texts large;
    for (size_t length : {31995u, 31996u, 31997u, 31998u, 31999u})
        large.push_back(std::string(length, char('a' + length % 26)));
    Texts stack = {"newest"};
    stack.insert(stack.end(), large.begin(), large.end());
    WriteHomeFile("Zelbrim.dat", DataFileBytes({}, stack, 32000));
    WriteHomeFile("ZELVANES.INI", "[Zelbrim]\r\nSizes=32000,200,2\r\n");
    Desktop& desk = Start();
    desk.Then([&] { ASSERT_EQ(StackTexts(), stack); });
    for (const std::string& item : large) {
        desk.Then([&, item] {
                auto at = std::find(stack.begin(), stack.end(), item);
                ASSERT_NE(at, stack.end());
                CopyItemBack(static_cast<uint16_t>(at - stack.begin()));
                stack.erase(at);
                stack.insert(stack.begin(), item);
            })
            .Then([&, item] {
                EXPECT_EQ(desk.Clipboard(), item);
                EXPECT_EQ(StackTexts(), stack) << item.size() << " bytes";
                EXPECT_EQ(desk.Beeps().size(), 0u);
            });
    }
    // What the capture would not store still is not stored: a text of that size that is
    // no item leaves the stack as it is.
    desk.Then([&] { desk.SetClipboard(std::string(31998, '-')); }).Then([&] {
        EXPECT_EQ(StackTexts(), stack);
    });
    EXPECT_TRUE(desk.Run(WinMain).scriptEnded);
}

} // namespace
