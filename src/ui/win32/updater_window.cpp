/*
 * Draws the updater window with plain Win32 and GDI. CreateUpdaterWindow registers the class once
 * and hands a heap WindowState to the window through the creation parameter; windowProc keeps it
 * in GWLP_USERDATA until WM_NCDESTROY deletes it. Painting renders the background, the
 * red-shadowed blue title and the gauge into an off-screen bitmap, reading the gauge and cursor
 * through pointers, so the TGauge and TCursor passed in must outlive the window. RepaintGauge
 * invalidates only the gauge's rectangle and paints it at once.
 */
#include <windows.h>

#include "ui/win32/updater_window.h"

#include <cstdio>
#include <memory>

#include "platform/codepage.h"

namespace {

constexpr wchar_t kClassName[] = L"TFAtualizarVersao";
constexpr int kClientWidth = 362;
constexpr int kClientHeight = 126;
// Where the title and its shadow (one pixel right and down) are drawn.
constexpr POINT kTitleAt{47, 18};

struct WindowState {
    std::wstring title;
    // Not owned: both are read on each paint and each WM_SETCURSOR.
    const TGauge* gauge = nullptr;
    const TCursor* cursor = nullptr;
    HFONT titleFont = nullptr;
    HFONT gaugeFont = nullptr;

    ~WindowState()
    {
        if (titleFont) DeleteObject(titleFont);
        if (gaugeFont) DeleteObject(gaugeFont);
    }
};

WindowState* stateOf(HWND window)
{
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// Without antialiasing every pixel of the texts is exactly one colour.
HFONT makeFont(const wchar_t* face, int pixels, int weight)
{
    // A negative height asks GDI for that character height in pixels rather than a cell height.
    return CreateFontW(-pixels, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

void fill(HDC dc, const RECT& area, COLORREF colour)
{
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

// The text centred in inner, drawn in colour but only inside clip.
void drawClippedText(HDC dc, const std::wstring& text, RECT inner, const RECT& clip, COLORREF colour)
{
    // An empty clip, such as the bar at 0%, draws nothing in that colour.
    if (clip.right <= clip.left) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), int(text.size()), &inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(dc, saved);
}

// GVestra: a black frame, the white rest, the blue bar of the percentage
// done, and the percentage written in the inverse colour of what lies
// beneath each pixel (black on white, yellow on blue).
void paintGauge(HDC dc, const WindowState& state)
{
    const RECT outer{kGaugeLeft, kGaugeTop, kGaugeLeft + kGaugeWidth, kGaugeTop + kGaugeHeight};
    const RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    const int percent = state.gauge->PercentDone();
    // Integer arithmetic rounds down: with an inner width of 327 and 50%, the bar is 327 * 50 /
    // 100 = 163 pixels wide.
    const int barWidth = int(inner.right - inner.left) * percent / 100;
    const RECT bar{inner.left, inner.top, inner.left + barWidth, inner.bottom};
    const RECT rest{bar.right, inner.top, inner.right, inner.bottom};

    fill(dc, outer, RGB(0, 0, 0));
    fill(dc, inner, RGB(255, 255, 255));
    if (barWidth > 0) fill(dc, bar, RGB(0, 0, 255));

    wchar_t text[8];
    // Eight characters hold "100%" and its terminator with room to spare.
    std::swprintf(text, 8, L"%d%%", percent);
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ before = SelectObject(dc, state.gaugeFont);
    // The same text is drawn twice, each copy clipped to one side of the bar's edge, so a digit
    // cut by the edge shows in both colours.
    drawClippedText(dc, text, inner, rest, RGB(0, 0, 0));
    drawClippedText(dc, text, inner, bar, RGB(255, 255, 0));
    SelectObject(dc, before);
}

void paintTitle(HDC dc, const WindowState& state)
{
    SetBkMode(dc, TRANSPARENT);
    const HGDIOBJ before = SelectObject(dc, state.titleFont);
    SetTextColor(dc, RGB(255, 0, 0));
    // The shadow is drawn first so the blue title lands over it.
    TextOutW(dc, kTitleAt.x + 1, kTitleAt.y + 1, state.title.c_str(), int(state.title.size()));
    SetTextColor(dc, RGB(0, 0, 255));
    TextOutW(dc, kTitleAt.x, kTitleAt.y, state.title.c_str(), int(state.title.size()));
    SelectObject(dc, before);
}

// Drawn off screen and copied in one step, so the gauge never flickers.
void paint(HWND window, const WindowState& state)
{
    PAINTSTRUCT ps;
    const HDC screen = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    const HDC dc = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
    const HGDIOBJ before = SelectObject(dc, bitmap);
    // The whole client area is filled here, which is why WM_ERASEBKGND skips erasing.
    fill(dc, client, GetSysColor(COLOR_BTNFACE));
    paintTitle(dc, state);
    paintGauge(dc, state);
    BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    // The original bitmap goes back into the memory DC before the new one is deleted, since a
    // bitmap still selected into a DC cannot be deleted.
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(window, &ps);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowState* state = stateOf(window);
    switch (message) {
    case WM_NCCREATE:
        // This message carries the state passed to CreateWindowExW; until it is stored, stateOf
        // returns null, hence the null checks below.
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          LONG_PTR(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        break;
    case WM_PAINT:
        if (!state) break;
        paint(window, *state);
        return 0;
    case WM_ERASEBKGND:
        // Reporting the background as erased avoids a flash of the class brush before the buffered
        // paint.
        return 1;
    case WM_SETCURSOR:
        // The wait cursor shows only over the client area; the frame keeps its resize cursors.
        if (state && *state->cursor == TCursor::crHourGlass && LOWORD(lParam) == HTCLIENT) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        // Destroying the window ends the thread's message loop.
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        // The window owns the state from creation on; the slot is cleared first so no later lookup
        // finds the freed state.
        delete state;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void registerClass()
{
    // A function-local static runs the registration once per process, however many windows are
    // made.
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = windowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

void* CreateUpdaterWindow(const std::string& caption, const std::string& title, const TGauge& gauge,
                          const TCursor& cursor)
{
    registerClass();
    auto state = std::make_unique<WindowState>();
    state->title = Win1252ToWide(title);
    state->gauge = &gauge;
    state->cursor = &cursor;
    state->titleFont = makeFont(L"Bookman Old Style", 27, FW_BOLD);
    state->gaugeFont = makeFont(L"MS Sans Serif", 11, FW_NORMAL);

    // A sizeable frame with a caption but no system menu: no close,
    // minimise or maximise buttons.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
    RECT frame{0, 0, kClientWidth, kClientHeight};
    // Turns the 362 x 126 client size into the outer window size for this style.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Centred on the work area, which leaves out the taskbar.
    const int x = work.left + (work.right - work.left - width) / 2;
    const int y = work.top + (work.bottom - work.top - height) / 2;

    const HWND window = CreateWindowExW(0, kClassName, Win1252ToWide(caption).c_str(), style, x, y, width,
                                        height, nullptr, nullptr, GetModuleHandleW(nullptr), state.get());
    if (window) state.release(); // the window owns it from now on
    return window;
}

void RepaintGauge(void* window)
{
    const HWND hwnd = static_cast<HWND>(window);
    const RECT gaugeArea{kGaugeLeft, kGaugeTop, kGaugeLeft + kGaugeWidth, kGaugeTop + kGaugeHeight};
    // FALSE means no erase, since the paint covers the area; UpdateWindow sends WM_PAINT at once
    // instead of waiting for the message loop.
    InvalidateRect(hwnd, &gaugeArea, FALSE);
    UpdateWindow(hwnd);
}
