/*
 * Tests TTextStorage. Load fixes the keys, and SetItems supplies translations matched to keys by
 * position. Lookup finds the first key equal to its argument ignoring ASCII case. It returns the
 * item at that index, or the key's stored wording when no item applies, or the argument itself
 * when no key matches.
 */
#include <gtest/gtest.h>

#include "ui/C_TextStorage.h"

using namespace pellaro;

TEST(TextStorage, LooksUpByStoredWordingIgnoringCase) {
    AsciiTextComparer comparer;
    TTextStorage storage(comparer);
    storage.Load({"About", "Version :"});
    // Returns the wording as stored, not as asked.
    EXPECT_EQ(storage.Lookup("version :"), "Version :");
    EXPECT_EQ(storage.Lookup("Help"), "Help");
}

TEST(TextStorage, RunTimeItemsTranslateButKeepTheKeys) {
    AsciiTextComparer comparer;
    TTextStorage storage(comparer);
    storage.Load({"About", "Version :"});
    storage.SetItems({"A propos", "Version :"});
    EXPECT_EQ(storage.Lookup("About"), "A propos");
    EXPECT_EQ(storage.Lookup("A propos"), "A propos") << "not a key: the text itself";
    // With one item for two keys, the second key has no translation and falls back.
    storage.SetItems({"A propos"});
    EXPECT_EQ(storage.Lookup("Version :"), "Version :") << "a shorter translation falls back";
}

TEST(TextStorage, UnusedLinesAndFirstMatch) {
    AsciiTextComparer comparer;
    TTextStorage storage(comparer);
    // "Email" and "EMAIL" are equal ignoring case, so the first one, at index 0, always wins.
    storage.Load({"Email", "unused", "EMAIL"});
    EXPECT_EQ(storage.Lookup("unused"), "unused");
    storage.SetItems({"Courriel", "unused", "Second"});
    EXPECT_EQ(storage.Lookup("email"), "Courriel");
    storage.SetItems({"unused", "x", "y"});
    // An item reading "unused" returns the text passed in, keeping its case.
    EXPECT_EQ(storage.Lookup("eMail"), "eMail") << "\"unused\" hands back the key asked for";
}
