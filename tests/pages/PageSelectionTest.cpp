/*
 * Tests how page-selection text expands into the set of chosen pages for a given page count, and
 * how comma text is split into fields.
 */
#include "pages/PrintJob.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Walks pages 1..pageCount and keeps those the selection contains, so every case compares an
// ascending list whatever order Pages holds.
std::vector<int> Chosen(const TPageSelection& selection, int pageCount) {
  std::vector<int> pages;
  for (int page = 1; page <= pageCount; ++page)
    if (selection.Contains(page)) pages.push_back(page);
  return pages;
}

TEST(PageSelection, ChoosesPagesAsTheTextSays) {
  struct Case {
    const char* Text;
    int PageCount;
    std::vector<int> Pages;
  };
  // For example, "8-" on 10 pages runs to the last page, "-2" starts at page 1, the reversed "7-5"
  // chooses nothing, "0-2" and "2-9" on 3 pages are cut to the existing pages, and "03" chooses no
  // page.
  const Case cases[] = {
      {"", 3, {1, 2, 3}},
      {"1,3,5-7", 10, {1, 3, 5, 6, 7}},
      {"8-", 10, {8, 9, 10}},
      {"-2", 10, {1, 2}},
      {"7-5", 10, {}},
      {"3 1", 10, {1, 3}},
      {"\"2\",4", 10, {2, 4}},
      {"03,2", 10, {2}},
      {"12,0,-0", 10, {}},
      {"2-3,3-4", 10, {2, 3, 4}},
      {"0-2", 3, {1, 2}},
      {"2-9", 3, {2, 3}},
      {"x", 3, {}},
      {"1 - 2", 3, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    const TPageSelection selection = ExpandPageSelection(QString::fromUtf8(c.Text), c.PageCount);
    EXPECT_EQ(Chosen(selection, c.PageCount), c.Pages) << c.Text;
    // All is set for the empty text only; "1 - 2" chooses every page yet leaves All false.
    EXPECT_EQ(selection.All, QString::fromUtf8(c.Text).isEmpty()) << c.Text;
  }
}

TEST(PageSelection, HugeRangesAreClampedBeforeTheyAreExpanded) {
  // A range to two billion on three pages yields three entries, so the bounds are cut to the page
  // count before the pages are listed.
  const TPageSelection selection = ExpandPageSelection(QStringLiteral("1-2000000000"), 3);
  EXPECT_EQ(selection.Pages.size(), 3u);
}

TEST(PageSelection, ABoundThatIsNoNumberFails) {
  EXPECT_THROW(ExpandPageSelection(QStringLiteral("1-x"), 3), EConvertError);
  EXPECT_THROW(ExpandPageSelection(QStringLiteral("a-2"), 3), EConvertError);
  // A bound too large for an int fails as a bound that is no number does.
  EXPECT_THROW(ExpandPageSelection(QStringLiteral("1-99999999999"), 3), EConvertError);
}

TEST(PageSelection, CommaTextSplitting) {
  // Spaces and commas both separate fields, empty fields are dropped, quotes group words, and a
  // doubled quote inside quotes gives one quote.
  EXPECT_EQ(SplitCommaText(QStringLiteral(" a, b  c,,\"d e\",\"f\"\"g\"")),
            (QStringList{"a", "b", "c", "d e", "f\"g"}));
  EXPECT_TRUE(SplitCommaText(QStringLiteral(" , ")).isEmpty());
}

}  // namespace
