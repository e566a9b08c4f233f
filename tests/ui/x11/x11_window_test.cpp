#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ui/qt/qt_ui.h"
#include "ui/qt/updater_window.h"
#include "xvfb_display.h"

namespace {

std::string windowId(const QWidget* widget)
{
    return std::to_string(static_cast<unsigned long>(widget->winId()));
}

// Whether the X server shows the window (it has processed its map request).
bool viewable(const QWidget* widget)
{
    return RunXTool({"xwininfo", "-id", windowId(widget)}).find("Map State: IsViewable") != std::string::npos;
}

// The X server and the Qt window on it, for the whole binary: a process has
// one QApplication. Made before the first test, torn down after the last.
class X11Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        display_ = std::make_unique<XvfbDisplay>();
        ::setenv("DISPLAY", display_->name().c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ui_ = std::make_unique<QtUi>(argc_, argv_);
        ui_->createWindow("Atualizar vers\xE3o v 2.7", "Atualizando vers\xE3o");
        ui_->showWindow();
        // Once the server has mapped the window it has also taken the
        // properties Qt set before mapping it.
        for (int i = 0; i < 1000 && !viewable(ui_->window()); ++i) {
            ui_->processMessages();
            QThread::msleep(10);
        }
        // Thrown, not asserted: a failed set-up must fail the tests, never skip them.
        if (!viewable(ui_->window())) throw std::runtime_error("the window was never mapped");
    }
    void TearDown() override
    {
        ui_.reset();
        display_.reset();
    }

    static QtUi& ui() { return *ui_; }

private:
    int argc_ = 1;
    char name_[16] = "ui_x11_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<XvfbDisplay> display_;
    static inline std::unique_ptr<QtUi> ui_;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new X11Environment);

// The value of one text property as xprop prints it: NAME = "value". A
// UTF8_STRING value has its quotation marks escaped, a STRING one not.
std::string textProperty(const QWidget* widget, const std::string& property)
{
    const std::string out = RunXTool({"xprop", "-id", windowId(widget), "-notype", property});
    const std::string key = property + " = \"";
    const auto at = out.find(key);
    const auto end = out.rfind('"', out.find('\n', at));
    if (at == std::string::npos || end < at + key.size()) return "(" + out + ")";
    std::string value;
    for (std::size_t i = at + key.size(); i < end; ++i)
        value += out[i] == '\\' && i + 1 < end ? out[++i] : out[i];
    return value;
}

// "program specified minimum size: W by H" of WM_NORMAL_HINTS, when given.
std::optional<QSize> sizeHint(const std::string& hints, const std::string& which)
{
    const std::string key = "program specified " + which + " size: ";
    const auto at = hints.find(key);
    if (at == std::string::npos) return std::nullopt;
    int width = 0, height = 0;
    if (std::sscanf(hints.c_str() + at + key.size(), "%d by %d", &width, &height) != 2) return QSize();
    return QSize(width, height);
}

// The Motif hints: flags, functions, decorations, input mode, status.
constexpr unsigned kMotifFunctions = 0x1; // flags: the functions are given
constexpr unsigned kMotifAll = 0x1, kMotifResize = 0x2, kMotifMove = 0x4, kMotifMinimize = 0x8,
                   kMotifMaximize = 0x10, kMotifClose = 0x20;
constexpr unsigned kMotifFunctionBits =
    kMotifAll | kMotifResize | kMotifMove | kMotifMinimize | kMotifMaximize | kMotifClose;

std::vector<unsigned> motifHints(const QWidget* widget)
{
    const std::string out = RunXTool({"xprop", "-id", windowId(widget), "-notype", "_MOTIF_WM_HINTS"});
    std::vector<unsigned> values;
    std::istringstream in(out.substr(out.find('=') + 1));
    for (std::string word; std::getline(in, word, ',');)
        values.push_back(unsigned(std::stoul(word, nullptr, 16)));
    return values;
}

// Runs show(), which opens a modal box, and gives what the window system
// holds as that box's caption while it is on screen; then closes the box.
std::string modalCaption(const std::function<void()>& show)
{
    std::string caption;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || !box->isVisible() || !viewable(box)) return;
        timer.stop();
        caption = textProperty(box, "_NET_WM_NAME") + " | " + textProperty(box, "WM_NAME");
        box->close();
    });
    timer.start(10);
    show();
    return caption;
}

} // namespace

TEST(X11Window, TheCaptionIsExactlyTheWindowsOwn)
{
    const QWidget* window = X11Environment::ui().window();
    EXPECT_EQ(textProperty(window, "_NET_WM_NAME"), "Atualizar versão v 2.7");
    EXPECT_EQ(textProperty(window, "WM_NAME"), "Atualizar versão v 2.7");
}

TEST(X11Window, BoxesCarryTheirOwnCaptions)
{
    QtUi& ui = X11Environment::ui();
    std::string value;
    const struct {
        const char* box;
        std::function<void()> show;
        std::string caption;
    } cases[] = {
        {"plain message", [&] { ui.showMessage("Problemas ao criar tabela X"); }, "AtualizarVersao"},
        {"error", [&] { ui.showException("Unable to open database"); }, "AtualizarVersao"},
        {"confirmation", [&] { ui.messageDlg("x", TMsgDlgType::mtConfirmation, mbYes | mbNo); },
         "AtualizarVersao"},
        {"input", [&] { ui.inputQuery("Password for \"a.txt\"", "Enter password: ", value, true); },
         "Password for \"a.txt\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modalCaption(c.show), c.caption + " | " + c.caption) << c.box;
}

TEST(X11Window, TheFrameStartsAtTheClientSizeAndCanBeResized)
{
    const QWidget* window = X11Environment::ui().window();
    const std::string geometry = RunXTool({"xwininfo", "-id", windowId(window)});
    EXPECT_NE(geometry.find("Width: 362\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 126\n"), std::string::npos) << geometry;

    // What a window manager is told: no size limit pins the start size, and
    // resizing is among the frame's functions while closing, minimising and
    // maximising are not.
    const std::string hints = RunXTool({"xprop", "-id", windowId(window), "WM_NORMAL_HINTS"});
    if (const auto min = sizeHint(hints, "minimum")) EXPECT_TRUE(min->width() < 362 && min->height() < 126);
    if (const auto max = sizeHint(hints, "maximum")) EXPECT_TRUE(max->width() > 362 && max->height() > 126);
    const std::vector<unsigned> motif = motifHints(window);
    ASSERT_EQ(motif.size(), 5u);
    ASSERT_TRUE(motif[0] & kMotifFunctions);
    EXPECT_EQ(motif[1] & kMotifFunctionBits, kMotifResize | kMotifMove);
}
