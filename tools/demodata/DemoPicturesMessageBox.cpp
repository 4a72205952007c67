// The demo pictures of the message box: the lobby's box panel and its buttons, each with
// its word drawn in, normal and under the pointer ("of" and "on").
#include "tools/demodata/DemoPictures.h"
#include "tools/demodata/FontRasterizer.h"

#include <cctype>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>


void AddMessageBoxPictures(std::vector<DemoPicture>& pictures) {
    // The panel fades its outer ring through its plane, over whatever the window shows.
    pictures.push_back(DemoFramedPanel("0_message.r32", 340, 150, 12, DemoRgb(230, 190, 90), DemoRgb(40, 60, 110),
                                       DemoRgb(20, 28, 60), true));
    const RenderedFont font = RenderFont({"mbfont", TAV_FONT_DIR "/DejaVuSans-Bold.ttf", 11, 0x00FFFFFF, false, {}});
    const std::vector<std::pair<std::string, std::string>> buttons{
        {"Yes", "Yes"},        {"Ok", "OK"},           {"No", "No"},           {"Can", "Cancel"},
        {"Cus1", "Custom 1"}, {"Cus2", "Custom 2"},   {"Cus3", "Custom 3"},   {"Cus4", "Custom 4"},
        {"Cus5", "Custom 5"}, {"Cus6", "Custom 6"},   {"Cus7", "Custom 7"},   {"Cus8", "Custom 8"},
        {"Cus9", "Custom 9"}};
    for (const auto& [name, word] : buttons) {
        std::string entry = "0_mb" + name;
        for (char& c : entry) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        DemoPicture hover = DemoFramedPanel(entry + "on.r32", 76, 24, 7, DemoRgb(250, 220, 120),
                                            DemoRgb(90, 120, 190), DemoRgb(50, 70, 130), false);
        DemoPicture normal = DemoFramedPanel(entry + "of.r32", 76, 24, 7, DemoRgb(200, 170, 80),
                                             DemoRgb(60, 80, 140), DemoRgb(30, 40, 90), false);
        DemoDrawWord(hover, font, word, DemoRgb(255, 245, 200));
        DemoDrawWord(normal, font, word, DemoRgb(235, 235, 235));
        pictures.push_back(std::move(hover));
        pictures.push_back(std::move(normal));
    }
    // The window the gallery shows the boxes on.
    DemoPicture back{"msgdemoback.r32", 480, 300, std::vector<std::uint32_t>(480 * 300), {}};
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x) {
            const bool grid = x % 40 == 0 || y % 40 == 0;
            back.pixels[std::size_t(y) * back.width + x] =
                grid ? DemoRgb(40, 70, 110) : DemoRgb(18 + y / 12, 36 + y / 10, 70 + x / 12);
        }
    pictures.push_back(std::move(back));
}
