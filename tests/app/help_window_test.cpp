// The help window: on the screen, with the asked-for topic's heading in view.
#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include "HXHelp.h"
#include "app_fixture.h"

namespace {

class HelpWindow : public AppFixture {
protected:
    // A help window closed by an earlier test goes first: this test makes its own.
    void SetUp() override {
        AppFixture::SetUp();
        Discard();
    }
    void TearDown() override {
        Discard();
        AppFixture::TearDown();
    }
    static void Discard() {
        if (::HelpWindow() != nullptr) {
            ::HelpWindow()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The heading block whose text is `title`; invalid when there is none.
QTextBlock Heading(const QTextDocument& document, const QString& title) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0 && block.text().trimmed() == title) {
            return block;
        }
    }
    return {};
}

TEST_F(HelpWindow, OpensOnTheScreenWithTheTopicsHeadingInView) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Processing Script (135), then a topic near the end of the book, then one near the top.
    for (const auto& [dialog, title] :
         {std::pair{135, "Processing Script"}, std::pair{194, "Palette"},
          std::pair{154, "The start dialog"}}) {
        SCOPED_TRACE(title);
        // Where a desktop may have put it, the last time or on its own.
        if (::HelpWindow() != nullptr) {
            ::HelpWindow()->move(screen.right() - 200, screen.bottom() - 150);
        }
        ShowDialogHelp(dialog);
        auto* browser = qobject_cast<QTextBrowser*>(::HelpWindow());
        ASSERT_NE(browser, nullptr);
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_TRUE(screen.contains(browser->frameGeometry()));
        const QTextBlock heading = Heading(*browser->document(), QString::fromUtf8(title));
        ASSERT_TRUE(heading.isValid());
        const QRectF place = browser->document()->documentLayout()->blockBoundingRect(heading);
        const int top = browser->verticalScrollBar()->value();
        const int bottom = top + browser->viewport()->height();
        EXPECT_GE(place.top(), top);
        EXPECT_LE(place.bottom(), bottom);
    }
}

} // namespace
