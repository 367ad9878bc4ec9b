/*
 * Checks MessageBoxStyleFor(buttons, kind): the kind picks a caption and an icon value, and
 * unknown kinds give an empty caption and no icon. The button set then adds its own bits.
 */
#include <gtest/gtest.h>

#include "ui/U_MsgDlg.h"

using namespace pellaro;

TEST(MessageBoxStyle, KindGivesCaptionAndIcon) {
    const struct {
        int kind;
        const char* caption;
        unsigned icon;
    } kinds[] = {{0, "Message", 0x00},  {1, "Warning", 0x30},     {2, "Error", 0x10},
                 {3, "Question", 0x20}, {4, "Information", 0x40}, {7, "", 0x00},
                 {-1, "", 0x00}};
    for (const auto& k : kinds) {
        const MessageBoxStyle style = MessageBoxStyleFor(0, k.kind);
        EXPECT_EQ(style.caption, k.caption) << k.kind;
        EXPECT_EQ(style.flags, k.icon) << k.kind;
    }
}

TEST(MessageBoxStyle, ButtonSetsAddToTheIcon) {
    EXPECT_EQ(MessageBoxStyleFor(0, 3).flags, 0x20u);
    EXPECT_EQ(MessageBoxStyleFor(1, 3).flags, 0x24u);  // MB_YESNO | MB_ICONQUESTION
    // Button bits do not follow the set numbers: set 2 adds 0x03 and set 3 adds 0x01, as 0x33 and
    // 0x41 show.
    EXPECT_EQ(MessageBoxStyleFor(2, 1).flags, 0x33u);
    EXPECT_EQ(MessageBoxStyleFor(3, 4).flags, 0x41u);
    EXPECT_EQ(MessageBoxStyleFor(9, 2).flags, 0x10u);  // unknown set: OK
}
