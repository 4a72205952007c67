/*
 * Changes the X screen's size through RandR on the default GDK display and later puts the earlier
 * configuration back. set picks a connected output that has a crtc, trying the primary output
 * first. It chooses that output's fastest mode of the asked size, makes the screen large enough
 * for every active crtc, and applies the change through configure. The first successful set stores
 * the state from before the change in saved_; restore, also run by the destructor, takes that
 * state out and applies it again through configure. Each call opens its own Connection and
 * Resources, and the small owning wrappers free every RandR reply on each return path.
 */
#include "platform/DisplayModeX11.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::x11 {

// Enough to undo set: the screen size in pixels and millimetres, plus the chosen crtc's mode,
// position, rotation and outputs as they stood before the first change.
struct ScreenModes::Saved {
    int width = 0, height = 0, mmWidth = 0, mmHeight = 0;  // the screen
    RRCrtc crtc = 0;
    RRMode mode = 0;
    int x = 0, y = 0;
    Rotation rotation = RR_Rotate_0;
    std::vector<RROutput> outputs;
};

namespace {

// The GDK display, the Xlib display behind it and that display's root window, as filled by
// connect.
struct Connection {
    GdkDisplay* gdk = nullptr;
    Display* x = nullptr;
    ::Window root = 0;
};

// Fails when the default GDK display is missing or not X11, when the server lacks RandR, or when
// its version is below 1.2; for example 1.1 fails while 1.2 and 2.0 pass.
bool connect(Connection& c) {
    c.gdk = gdk_display_get_default();
    if (!c.gdk || !GDK_IS_X11_DISPLAY(c.gdk)) return false;
    c.x = GDK_DISPLAY_XDISPLAY(c.gdk);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(c.x, &eventBase, &errorBase) || !XRRQueryVersion(c.x, &major, &minor)) return false;
    if (major < 1 || (major == 1 && minor < 2)) return false;
    c.root = DefaultRootWindow(c.x);
    return true;
}

// Owns one screen-resources reply and frees it on destruction; res may be null when the request
// fails, and every caller checks that before use. Copying is deleted so each reply is freed once.
struct Resources {
    explicit Resources(const Connection& c) : res(XRRGetScreenResourcesCurrent(c.x, c.root)) {}
    ~Resources() {
        if (res) XRRFreeScreenResources(res);
    }
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;
    XRRScreenResources* res;
};

// Owns one crtc-info reply, which may be null; freed on destruction and never copied.
struct CrtcInfo {
    CrtcInfo(const Connection& c, XRRScreenResources* res, RRCrtc crtc) : info(XRRGetCrtcInfo(c.x, res, crtc)) {}
    ~CrtcInfo() {
        if (info) XRRFreeCrtcInfo(info);
    }
    CrtcInfo(const CrtcInfo&) = delete;
    CrtcInfo& operator=(const CrtcInfo&) = delete;
    XRRCrtcInfo* info;
};

// Owns one output-info reply, which may be null; freed on destruction and never copied.
struct OutputInfo {
    OutputInfo(const Connection& c, XRRScreenResources* res, RROutput output) : info(XRRGetOutputInfo(c.x, res, output)) {}
    ~OutputInfo() {
        if (info) XRRFreeOutputInfo(info);
    }
    OutputInfo(const OutputInfo&) = delete;
    OutputInfo& operator=(const OutputInfo&) = delete;
    XRROutputInfo* info;
};

// True for 90 and 270 degrees, where the crtc's width is the mode's height and its height is the
// mode's width.
bool quarterTurned(Rotation r) { return (r & (RR_Rotate_90 | RR_Rotate_270)) != 0; }

// Takes the root window's geometry as the screen size in pixels; position, border and depth are
// ignored.
void screenSize(const Connection& c, int& width, int& height) {
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    XGetGeometry(c.x, c.root, &root, &x, &y, &w, &h, &border, &depth);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
}

// Millimetres for a screen of that size at the screen's present resolution, so the
// dots per inch stay what they were.
int millimetres(int pixels, int nowPixels, int nowMm) {
    // With no usable current size, 96 dots per inch are assumed: 1920 px gives
    // lround(1920*25.4/96) = 508 mm. Otherwise the current ratio is kept: a 1920 px, 508 mm screen
    // grown to 2560 px gives lround(2560*508/1920) = 677 mm. The result is never below 1.
    if (nowPixels <= 0 || nowMm <= 0) return std::max(1, static_cast<int>(std::lround(pixels * 25.4 / 96)));
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * nowMm / nowPixels)));
}

// Sets one crtc and the screen size that holds the new configuration. The screen first
// grows to hold both the old and the new extents (a crtc may not reach past the screen),
// then shrinks to the new size. Errors of the server are caught, not fatal.
bool configure(const Connection& c, XRRScreenResources* res, RRCrtc crtc, RRMode mode, int x, int y,
               Rotation rotation, std::vector<RROutput> outputs, int width, int height, int mmWidth, int mmHeight) {
    int nowW = 0, nowH = 0;
    screenSize(c, nowW, nowH);
    const int scr = DefaultScreen(c.x);
    const int nowMmW = DisplayWidthMM(c.x, scr), nowMmH = DisplayHeightMM(c.x, scr);
    // From 1920x1080 to 2560x1440 the screen grows to 2560x1440 first; from 1920x1080 to 1280x720
    // it stays 1920x1080 until the crtc has its new mode.
    const int bigW = std::max(nowW, width), bigH = std::max(nowH, height);

    // The trap collects X errors raised by the requests below, and the matching pop returns the
    // error code, so a refusal by the server becomes a false result.
    gdk_x11_display_error_trap_push(c.gdk);
    if (bigW != nowW || bigH != nowH)
        XRRSetScreenSize(c.x, c.root, bigW, bigH, millimetres(bigW, nowW, nowMmW), millimetres(bigH, nowH, nowMmH));
    const Status status = XRRSetCrtcConfig(c.x, res, crtc, CurrentTime, x, y, mode, rotation, outputs.data(),
                                           static_cast<int>(outputs.size()));
    if (status == RRSetConfigSuccess) {
        // Reached after a shrink, such as 1920x1080 to 1280x720, or when the new size is smaller
        // in one direction only.
        if (width != bigW || height != bigH) XRRSetScreenSize(c.x, c.root, width, height, mmWidth, mmHeight);
    } else if (bigW != nowW || bigH != nowH) {
        // The crtc kept its old setting, so the grown screen goes back to its old pixels and
        // millimetres.
        XRRSetScreenSize(c.x, c.root, nowW, nowH, nowMmW, nowMmH);
    }
    const int error = gdk_x11_display_error_trap_pop(c.gdk);
    return status == RRSetConfigSuccess && error == 0;
}

}  // namespace

ScreenModes::ScreenModes() = default;

// Puts the desktop's own configuration back if set ever changed it.
ScreenModes::~ScreenModes() { restore(); }

bool ScreenModes::set(int width, int height) {
    // Rejected before any request reaches the server.
    if (width <= 0 || height <= 0) return false;
    Connection c;
    if (!connect(c)) return false;
    Resources r(c);
    if (!r.res) return false;

    // The primary output, else the first one that is in use.
    std::vector<RROutput> candidates;
    // XRRGetOutputPrimary yields 0 when no output is primary. The primary also appears again in
    // the full list, which is harmless because the search stops at its first match.
    if (const RROutput primary = XRRGetOutputPrimary(c.x, c.root)) candidates.push_back(primary);
    // One by one: a range insert from the library's array makes an optimising build warn of
    // an overflow it cannot rule out.
    for (int i = 0; i < r.res->noutput; ++i) candidates.push_back(r.res->outputs[i]);
    RROutput output = 0;
    RRCrtc crtc = 0;
    for (const RROutput o : candidates) {
        OutputInfo info(c, r.res, o);
        // Only an output that is connected and already driven by a crtc can change mode; a
        // connected output with no crtc is skipped.
        if (info.info && info.info->connection == RR_Connected && info.info->crtc) {
            output = o;
            crtc = info.info->crtc;
            break;
        }
    }
    if (!output) return false;
    // Queried again because the reply from the search loop was freed when its wrapper went out of
    // scope.
    OutputInfo out(c, r.res, output);
    CrtcInfo now(c, r.res, crtc);
    if (!out.info || !now.info) return false;

    // The fastest mode of that size on the screen; a quarter-turned output shows its modes
    // on their side.
    const bool turned = quarterTurned(now.info->rotation);
    RRMode mode = 0;
    double bestRate = -1;
    // The output lists only mode ids; the mode details live in the screen resources, so each id is
    // looked up there.
    for (int i = 0; i < out.info->nmode; ++i)
        for (int j = 0; j < r.res->nmode; ++j) {
            const XRRModeInfo& m = r.res->modes[j];
            if (m.id != out.info->modes[i]) continue;
            const int w = static_cast<int>(turned ? m.height : m.width);
            const int h = static_cast<int>(turned ? m.width : m.height);
            if (w != width || h != height) continue;
            // Refresh rate in hertz: a 148500000 Hz dot clock with totals 2200 by 1125 gives
            // 148500000/2475000 = 60. Zero totals give 0, which still beats the starting -1, so
            // such a mode can still be picked.
            const double rate = m.hTotal && m.vTotal ? static_cast<double>(m.dotClock) / (double(m.hTotal) * m.vTotal) : 0;
            if (rate > bestRate) {
                bestRate = rate;
                mode = m.id;
            }
        }
    if (!mode) return false;
    // Already showing that mode: reported as success without saving anything.
    if (mode == now.info->mode) return true;

    // The screen must hold every crtc in use.
    int screenW = now.info->x + width, screenH = now.info->y + height;
    for (int i = 0; i < r.res->ncrtc; ++i) {
        if (r.res->crtcs[i] == crtc) continue;
        CrtcInfo other(c, r.res, r.res->crtcs[i]);
        // A crtc with mode 0 is off and takes no room.
        if (!other.info || !other.info->mode) continue;
        screenW = std::max(screenW, other.info->x + static_cast<int>(other.info->width));
        screenH = std::max(screenH, other.info->y + static_cast<int>(other.info->height));
    }
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!XRRGetScreenSizeRange(c.x, c.root, &minW, &minH, &maxW, &maxH)) return false;
    // The server's range for the screen size; outside it nothing is sent.
    if (screenW < minW || screenH < minH || screenW > maxW || screenH > maxH) return false;

    int nowW = 0, nowH = 0;
    screenSize(c, nowW, nowH);
    const int scr = DefaultScreen(c.x);
    const int nowMmW = DisplayWidthMM(c.x, scr), nowMmH = DisplayHeightMM(c.x, scr);
    // Captured before configure, so a failed change leaves saved_ as it was.
    auto before = std::make_unique<Saved>();
    before->width = nowW;
    before->height = nowH;
    before->mmWidth = nowMmW;
    before->mmHeight = nowMmH;
    before->crtc = crtc;
    before->mode = now.info->mode;
    before->x = now.info->x;
    before->y = now.info->y;
    before->rotation = now.info->rotation;
    before->outputs.assign(now.info->outputs, now.info->outputs + now.info->noutput);

    // Only the mode and the screen size change; the crtc keeps its position, rotation and outputs.
    if (!configure(c, r.res, crtc, mode, now.info->x, now.info->y, now.info->rotation, before->outputs, screenW,
                   screenH, millimetres(screenW, nowW, nowMmW), millimetres(screenH, nowH, nowMmH)))
        return false;
    // Only the first change remembers the desktop's own configuration.
    if (!saved_) saved_ = std::move(before);
    return true;
}

void ScreenModes::restore() {
    if (!saved_) return;
    // Moved out first, so saved_ is empty even when connect fails: each snapshot is applied at
    // most once, and a later restore or the destructor does nothing.
    const std::unique_ptr<Saved> s = std::move(saved_);
    Connection c;
    if (!connect(c)) return;
    Resources r(c);
    if (!r.res) return;
    (void)configure(c, r.res, s->crtc, s->mode, s->x, s->y, s->rotation, s->outputs, s->width, s->height, s->mmWidth,
                    s->mmHeight);
}

}  // namespace platform::x11
