/*
 * Checks that FollowWhileShown runs its callback at once while the view is visible, and otherwise
 * holds changes as pending. A pending change runs once when the view, or the window holding it,
 * shows.
 */
#include "support/design/FollowWhileShown.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// A hidden view takes up a change once, when it shows; a shown one at once.
TEST(FollowWhileShownTest, AHiddenViewFollowsOnceWhenItShows)
{
    QWidget window;
    auto *view = new QWidget(&window);
    int follows = 0;
    auto *follower = new FollowWhileShown(*view, [&] { ++follows; });

    // Two changes while hidden must add up to a single pending run, not two.
    follower->changed();
    follower->changed();
    EXPECT_EQ(follows, 0) << "nothing while hidden";
    EXPECT_TRUE(follower->pending());
    window.show();
    EXPECT_EQ(follows, 1) << "once, on showing";
    EXPECT_FALSE(follower->pending());

    follower->changed();
    EXPECT_EQ(follows, 2) << "at once while shown";
    window.hide();
    window.show();
    EXPECT_EQ(follows, 2) << "a showing with nothing pending changes nothing";

    // Only the child is hidden here, so the window stays visible, yet the view alone being hidden
    // must still defer.
    view->hide();
    follower->changed();
    EXPECT_EQ(follows, 2) << "a hidden page of a shown window waits too";
    view->show();
    EXPECT_EQ(follows, 3);
}
