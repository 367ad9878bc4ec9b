// The copyright cleaner: a version resource's copyright text reduced to the
// holder's name. Every step takes a prefix or a suffix off the text and
// trims what is left, so the text stays a view of the original, a step
// costs only what it looks at, and repeating the steps until nothing changes
// stays linear in the text's length.
#include <algorithm>
#include <initializer_list>

#include "app/U_ZaltUtils.h"
#include "update/U_RivuFct.h"

namespace pellaro {

namespace {

using Text = std::string_view;

constexpr char kCopyrightSign[] = "\xC2\xA9";  // ©
constexpr Text kWordDelimiters = " -";

void Trim(Text& text) { text = TrimBlanksView(text); }

void DropFront(Text& text, size_t count) {
    text.remove_prefix(count);
    Trim(text);
}

void DropBack(Text& text, size_t count) {
    text.remove_suffix(count);
    Trim(text);
}

// The prefix or suffix, ignoring case, goes with the blanks it leaves.
void DropPrefix(Text& text, Text prefix) {
    if (StartsText(text, prefix)) DropFront(text, prefix.size());
}
void DropSuffix(Text& text, Text suffix) {
    if (EndsText(text, suffix)) DropBack(text, suffix.size());
}

void DropFrontChar(Text& text, char c) {
    if (text.starts_with(c)) DropFront(text, 1);
}
void DropBackChar(Text& text, char c) {
    if (text.ends_with(c)) DropBack(text, 1);
}

// The words the steps test are short (the longest is "copyright"); a word
// is looked for no further than this, so that a pass over a text without
// delimiters costs a few characters, not the whole text.
constexpr size_t kWordReach = 10;

// The text up to the first delimiter (all of it without one), and the text
// after the last one; a longer word comes back as its first or last
// kWordReach characters, which no step takes for a word it drops.
Text FirstWord(Text text, Text delimiters) {
    const Text reach = text.substr(0, kWordReach);
    return reach.substr(0, reach.find_first_of(delimiters));
}
Text LastWord(Text text) {
    const Text reach = text.substr(text.size() - std::min(text.size(), kWordReach));
    const size_t at = reach.find_last_of(kWordDelimiters);
    return at == Text::npos ? reach : reach.substr(at + 1);
}

bool IsNumberAbove(Text text, int floor) { return ToIntDef(text, floor) > floor; }
bool IsYear(Text word) { return word.size() == 4 && IsNumberAbove(word, 1990); }
bool IsShortNumber(Text word) { return word.size() == 2 && IsNumberAbove(word, 0); }

// The first word and its delimiter go when the test holds; a text of one
// word goes whole.
void DropFirstWordIf(Text& text, Text delimiters, bool (*test)(Text)) {
    const Text first = FirstWord(text, delimiters);
    if (test(first)) DropFront(text, std::min(first.size() + 1, text.size()));
}

void DropEdgeCommas(Text& text) {
    DropBackChar(text, ',');
    DropFrontChar(text, ',');
}

void DropLeadingCopyrightWord(Text& text) {
    DropFirstWordIf(text, kWordDelimiters, [](Text word) {
        return SameTextAsAny(word, {"C", "(C)", kCopyrightSign, ",", "copyright", "by"});
    });
}

void DropLeadingCopyrightMark(Text& text) {
    DropPrefix(text, "(c)");
    DropPrefix(text, "c)");
}

void DropLeadingYear(Text& text) { DropFirstWordIf(text, " -,", IsYear); }

// "2010/2020 Holder" and "10/Holder": four characters, or a number of two,
// before the first "/".
void DropYearBeforeSlash(Text& text) {
    const size_t slash = text.substr(0, 5).find('/');
    if (slash == 4 || (slash == 2 && IsShortNumber(text.substr(0, 2)))) DropFront(text, slash + 1);
}

// A copyright word, then a year, then a number of two at the end, each with
// the delimiter before it, unless it is the only word.
void DropTrailingMarks(Text& text) {
    for (bool (*test)(Text) :
         {+[](Text word) {
              return SameTextAsAny(word, {"(C)", kCopyrightSign, ",", "copyright"});
          },
          +[](Text word) { return IsYear(word); },
          +[](Text word) { return IsShortNumber(word); }}) {
        const Text last = LastWord(text);
        if (test(last) && last.size() < text.size()) DropBack(text, last.size() + 1);
    }
}

void DropLicencePhrases(Text& text) {
    for (const char* phrase :
         {" under the GPL", " under GNU General Public License", "Freeware licensed under GPL",
          "GNU General Public License v2", " under the GNU GPL", " under GNU GPL",
          " under the GNU General Public License", " licensed under the GPL", " - GPL", " (GPL)",
          " GPL"}) {
        if (EndsText(text, phrase)) text.remove_suffix(Text(phrase).size());
    }
    Trim(text);
}

// "All Rights Reserved" at the end, with the comma or dot before it.
void DropAllRightsReserved(Text& text) {
    for (const char* phrase :
         {" All Rights Reserved.", " All Rights Reserved", " All Rigths Reserved.",
          " All Rigths Reserved", ".All Rights Reserved"}) {
        if (!EndsText(text, phrase)) continue;
        DropSuffix(text, phrase);
        if (text.ends_with(',') || text.ends_with('.')) DropBack(text, 1);
    }
}

void DropEdgeDashes(Text& text) {
    DropFrontChar(text, '-');
    DropBackChar(text, '-');
}

// "Holder 2001." loses the year and the dot.
void DropTrailingYearAndDot(Text& text) {
    if (text.size() <= 5 || !text.ends_with('.')) return;
    const Text year = text.substr(text.size() - 5, 4);
    if (IsDigitsAndDots(year) && year.find('.') == Text::npos && IsNumberAbove(year, 1990)) {
        DropBack(text, 5);
    }
}

void DropLeadingMarkers(Text& text) {
    const std::string sign = kCopyrightSign;
    for (const std::string& marker :
         {sign, "Copyrights " + sign, "Copyright " + sign, "Copyright" + sign,
          std::string("Copyright(c)"), std::string("Copyright(r)"),
          std::string("All rights reserved worldwide"), std::string("All Rights Reserved (C)"),
          std::string("(C)All rights reserved"), std::string("All rights reserved"),
          std::string("All rights reserverd"), std::string("All Rights Reversed")}) {
        DropPrefix(text, marker);
    }
}

void DropTrailingSentences(Text& text) {
    for (const char* sentence : {"All rights reserved.", "All right reserved.",
                                 "Some right reserved.", "No rights reserved."}) {
        DropSuffix(text, sentence);
    }
}

void CleanCopyrightOnce(Text& text) {
    Trim(text);
    DropEdgeCommas(text);
    DropLeadingCopyrightWord(text);
    DropLeadingCopyrightMark(text);
    DropLeadingYear(text);
    DropYearBeforeSlash(text);
    DropTrailingMarks(text);
    DropBackChar(text, '-');
    DropLicencePhrases(text);
    DropAllRightsReserved(text);
    DropEdgeDashes(text);
    DropTrailingYearAndDot(text);
    DropLeadingMarkers(text);
    DropTrailingSentences(text);
}

}  // namespace

std::string CleanCopyright(std::string_view text) {
    // The steps only shorten the text, so an unchanged length means nothing
    // changed.
    for (size_t before = text.size() + 1; text.size() != before;) {
        before = text.size();
        CleanCopyrightOnce(text);
    }
    return std::string(text);
}

}  // namespace pellaro
