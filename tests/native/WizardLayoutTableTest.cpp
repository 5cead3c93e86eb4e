// The wizard's layout table: every control once, under a parent made before it, inside its parent.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "wizard/WizardLayout.h"

namespace eapack {
namespace {

// Each Id must be new to the set, its parent must already be in it, and its rectangle must lie
// inside the parent's size, or the client area for ParentId 0: a child at Left 10 with Width 50
// needs a parent at least 60 wide.
TEST(WizardLayoutTable, EachControlOnceInsideAParentMadeBeforeIt) {
  std::set<int> made;
  for (const TLayoutPlace &place : kWizardLayout) {
    SCOPED_TRACE("control " + std::to_string(place.Id));
    EXPECT_TRUE(made.insert(place.Id).second) << "listed twice";
    int parentWidth = kWizardClientWidth;
    int parentHeight = kWizardClientHeight;
    if (place.ParentId != 0) {
      // ASSERT so LayoutOf is never asked for a parent not yet listed.
      ASSERT_TRUE(made.count(place.ParentId)) << "its parent comes later or not at all";
      parentWidth = LayoutOf(place.ParentId).Width;
      parentHeight = LayoutOf(place.ParentId).Height;
    }
    EXPECT_GE(place.Left, 0);
    EXPECT_GE(place.Top, 0);
    EXPECT_GT(place.Width, 0);
    EXPECT_GT(place.Height, 0);
    EXPECT_LE(place.Left + place.Width, parentWidth);
    EXPECT_LE(place.Top + place.Height, parentHeight);
  }
}

TEST(WizardLayoutTable, PagesFillTheWindowAboveTheButtonBar) {
  for (int page : {kIdStartPage, kIdInfoPage, kIdLicensePage, kIdFolderPage, kIdReadyPage, kIdProgressPage,
                   kIdNewsPage}) {
    const TLayoutPlace &place = LayoutOf(page);
    EXPECT_EQ(place.ParentId, 0);
    // With the first test's non-negative checks, a sum of 0 means both Left and Top are 0.
    EXPECT_EQ(place.Left + place.Top, 0);
    EXPECT_EQ(place.Width, kWizardClientWidth);
    EXPECT_EQ(place.Height, kWizardPageHeight);
  }
  // The button bar fills the client height below the pages.
  const TLayoutPlace &bar = LayoutOf(kIdButtonBar);
  EXPECT_EQ(bar.Top, kWizardPageHeight);
  EXPECT_EQ(bar.Top + bar.Height, kWizardClientHeight);
  // An id not in the table throws Exception.
  EXPECT_THROW(LayoutOf(999), Exception);
}

} // namespace
} // namespace eapack
