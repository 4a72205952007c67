// The demo pictures of the logon window and the server dialog: their backgrounds with the
// title and the edits' fields drawn in, the push buttons with their words, and the round
// button the language and server symbols are drawn on.
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/FontRasterizer.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// A sunken field: a dark fill with a lighter line under it.
void field(DemoPicture& p, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            p.pixels[std::size_t(y) * p.width + x] = y == bottom - 1 ? DemoRgb(120, 140, 190) : DemoRgb(12, 18, 40);
}

void button(std::vector<DemoPicture>& pictures, const RenderedFont& font, const std::string& name,
            const std::string& word) {
    DemoPicture hover = DemoFramedPanel(name + "on.r32", 84, 26, 7, DemoRgb(250, 220, 120), DemoRgb(90, 120, 190),
                                        DemoRgb(50, 70, 130), false);
    DemoPicture normal = DemoFramedPanel(name + "of.r32", 84, 26, 7, DemoRgb(200, 170, 80), DemoRgb(60, 80, 140),
                                         DemoRgb(30, 40, 90), false);
    DemoDrawWord(hover, font, word, DemoRgb(255, 245, 200));
    DemoDrawWord(normal, font, word, DemoRgb(235, 235, 235));
    pictures.push_back(std::move(hover));
    pictures.push_back(std::move(normal));
}

}  // namespace

void AddLogonPictures(std::vector<DemoPicture>& pictures) {
    const RenderedFont title = RenderFont({"title", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 22, 0x00F0C850, false, {}});
    const RenderedFont words = RenderFont({"words", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});

    // The logon window; the fields lie under the edits of [Tavaline] Nameedit and
    // Passwordedit.
    DemoPicture logon = DemoFramedPanel("logon.r32", 460, 320, 16, DemoRgb(230, 190, 90), DemoRgb(36, 56, 104),
                                        DemoRgb(14, 22, 52), false);
    DemoDrawWord(logon, title, "Halvorstrand", DemoRgb(240, 200, 80), -1, 18);
    field(logon, 144, 76, 356, 98);
    field(logon, 144, 108, 356, 130);
    pictures.push_back(std::move(logon));

    // The server dialog; its list lies on the dark panel.
    DemoPicture select = DemoFramedPanel("select.r32", 320, 330, 14, DemoRgb(230, 190, 90), DemoRgb(36, 56, 104),
                                         DemoRgb(14, 22, 52), false);
    DemoDrawWord(select, title, "Servers", DemoRgb(240, 200, 80), -1, 12);
    field(select, 16, 50, 304, 270);
    pictures.push_back(std::move(select));

    button(pictures, words, "ok", "OK");
    button(pictures, words, "cancel", "Cancel");
    button(pictures, words, "new", "New user");
    button(pictures, words, "help", "Forgot?");
    pictures.push_back(DemoFramedPanel("rollon.r32", 36, 36, 17, DemoRgb(250, 220, 120), DemoRgb(110, 140, 210),
                                       DemoRgb(60, 80, 150), false));
    pictures.push_back(DemoFramedPanel("rollof.r32", 36, 36, 17, DemoRgb(200, 170, 80), DemoRgb(70, 90, 150),
                                       DemoRgb(36, 46, 100), false));
}
