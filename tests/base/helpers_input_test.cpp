// The application-wide input block and the redraw lock.
#include "HelpersTestPrint.h"
#include "base/WKInputBlock.h"
#include "base/widgets/WKRedrawLock.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Kind says which flag should block an event: Key events by BlockKeyInput, Mouse events by
// BlockMouseInput, and Other events by neither.
enum class Kind { Key, Mouse, Other };

// One row of the event table: a name for failure messages, its Kind, and a factory that builds a
// fresh event on each call, so every filter call gets its own object.
struct EventCase {
    const char* name;
    Kind kind;
    std::function<std::unique_ptr<QEvent>()> make;
};

// Builds a mouse event of type t at (5, 5) with the left button as both the acting and the held
// button.
std::unique_ptr<QEvent> mouse(QEvent::Type t)
{
    return std::make_unique<QMouseEvent>(t, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                                         Qt::NoModifier);
}

// The table is a function-local static, built once on the first call and then shared by every loop
// pass of every test.
const std::vector<EventCase>& cases()
{
    // Both context-menu events have the same event type but are split by reason: the keyboard one
    // counts as key input and the mouse one as mouse input. The filter is therefore expected to
    // look at more than the type.
    static const std::vector<EventCase> all = {
        {"key_press", Kind::Key, [] { return std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier); }},
        {"key_release", Kind::Key,
         [] { return std::make_unique<QKeyEvent>(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier); }},
        {"shortcut_override", Kind::Key,
         [] { return std::make_unique<QKeyEvent>(QEvent::ShortcutOverride, Qt::Key_S, Qt::ControlModifier); }},
        {"keyboard_context_menu", Kind::Key,
         [] { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Keyboard, QPoint(1, 1)); }},
        {"mouse_press", Kind::Mouse, [] { return mouse(QEvent::MouseButtonPress); }},
        {"mouse_release", Kind::Mouse, [] { return mouse(QEvent::MouseButtonRelease); }},
        {"mouse_double_click", Kind::Mouse, [] { return mouse(QEvent::MouseButtonDblClick); }},
        {"mouse_move", Kind::Mouse, [] { return mouse(QEvent::MouseMove); }},
        {"wheel", Kind::Mouse,
         [] {
             // A wheel event with a vertical angle delta of 120 and no buttons held; it counts as
             // mouse input.
             return std::make_unique<QWheelEvent>(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120),
                                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         }},
        {"mouse_context_menu", Kind::Mouse,
         [] { return std::make_unique<QContextMenuEvent>(QContextMenuEvent::Mouse, QPoint(1, 1)); }},
        {"paint", Kind::Other, [] { return std::make_unique<QPaintEvent>(QRect(0, 0, 5, 5)); }},
        {"resize", Kind::Other, [] { return std::make_unique<QResizeEvent>(QSize(5, 5), QSize(4, 4)); }},
        {"focus_in", Kind::Other, [] { return std::make_unique<QFocusEvent>(QEvent::FocusIn); }},
        {"enter", Kind::Other, [] { return std::make_unique<QEvent>(QEvent::Enter); }},
        {"leave", Kind::Other, [] { return std::make_unique<QEvent>(QEvent::Leave); }},
        {"timer", Kind::Other, [] { return std::make_unique<QEvent>(QEvent::Timer); }},
        {"close", Kind::Other, [] { return std::make_unique<QEvent>(QEvent::Close); }},
    };
    return all;
}

class InputBlock : public ::testing::Test {
protected:
    // Both flags are globals shared by every test, so they are reset after each test; otherwise a
    // failed test would leave input blocked for the next one.
    void TearDown() override
    {
        BlockMouseInput = false;
        BlockKeyInput = false;
    }
};

TEST_F(InputBlock, BlocksExactlyTheFlaggedInput)
{
    struct Flags {
        bool mouse, key;
    };
    // All four flag combinations run in turn, so each event kind is checked both blocked and let
    // through.
    for (const Flags f : {Flags{false, false}, Flags{true, false}, Flags{false, true}, Flags{true, true}}) {
        BlockMouseInput = f.mouse;
        BlockKeyInput = f.key;
        for (const EventCase& c : cases()) {
            const auto event = c.make();
            bool handled = false;
            BlockInputMessageFilter(event.get(), handled);
            // Only a matching kind under a set flag should be marked handled; Other events such as
            // paint or timer stay unmarked in every combination.
            const bool expected = (c.kind == Kind::Mouse && f.mouse) || (c.kind == Kind::Key && f.key);
            EXPECT_EQ(handled, expected) << c.name << " mouse=" << f.mouse << " key=" << f.key;
            // A mark once set is never taken back.
            bool already = true;
            // Calling with handled already true checks that the filter only ever sets the mark and
            // never clears it, even for events it lets through.
            BlockInputMessageFilter(event.get(), already);
            EXPECT_TRUE(already) << c.name;
        }
    }
}

// Counts the input that reaches it.
class InputCounter : public QWidget {
public:
    // Counts key presses that got past every filter to the widget.
    int keys = 0;
    int clicks = 0;

protected:
    void keyPressEvent(QKeyEvent*) override { ++keys; }
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST_F(InputBlock, FilterOnTheApplicationStopsInputToEveryWidget)
{
    // Installs the filter on the application; a second call must return the same object, so
    // repeated installs do not stack filters.
    TWKInputBlockFilter* filter = InstallInputBlock();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(InstallInputBlock(), filter);
    InputCounter w;
    // sendEvent delivers directly to the widget but still passes through the application's event
    // filters, which is what this test depends on.
    auto send = [&w] {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QApplication::sendEvent(&w, &key);
        const auto click = mouse(QEvent::MouseButtonPress);
        QApplication::sendEvent(&w, click.get());
    };
    send();
    EXPECT_EQ(w.keys, 1);
    EXPECT_EQ(w.clicks, 1);
    // With only the mouse flag set, keys rises to 2 while clicks stays at 1.
    BlockMouseInput = true;
    send();
    EXPECT_EQ(w.keys, 2);
    EXPECT_EQ(w.clicks, 1);
    BlockKeyInput = true;
    send();
    EXPECT_EQ(w.keys, 2);
    EXPECT_EQ(w.clicks, 1);
    // Clearing the flags lets input through again with the same filter still installed, so the
    // flags are read on each event rather than at install time.
    BlockMouseInput = false;
    BlockKeyInput = false;
    send();
    EXPECT_EQ(w.keys, 3);
    EXPECT_EQ(w.clicks, 2);
}

class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    // Counts every paint the widget receives.
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(RedrawLock, SuspendsDrawingAndRedrawsEverythingOnUnlock)
{
    PaintCounter top;
    auto* child = new PaintCounter(&top);
    child->setGeometry(10, 10, 50, 50);
    top.resize(200, 200);
    top.show();
    // Flushes the first paints after show, so the counters below start from zero.
    QApplication::processEvents();
    top.paints = child->paints = 0;

    // While locked, neither the top widget nor its child may paint, even after explicit update
    // calls.
    LockRedraw(&top, true);
    top.update();
    child->update();
    QApplication::processEvents();
    EXPECT_EQ(top.paints, 0);
    EXPECT_EQ(child->paints, 0);

    // No update call follows the unlock, so the repaint of both widgets must come from LockRedraw
    // itself.
    LockRedraw(&top, false);
    QApplication::processEvents();
    EXPECT_GE(top.paints, 1);
    EXPECT_GE(child->paints, 1);
    // The test calls LockRedraw with nullptr and expects it to return without crashing.
    LockRedraw(nullptr, true);
}

} // namespace
