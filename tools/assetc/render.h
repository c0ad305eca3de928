// Rendering of pictures (SVG templates) and bitmap fonts.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetc/image.h"
#include "tools/assetc/manifest.h"

namespace assetc {

// Substitutes {{name}} and {{name|default}} with the frame's parameter values.
// Value forms: "a..b" ramps over the loop (frame i of n at i/n), "a..b!" reaches b on the last
// frame, a trailing "^k" eases with t^k; "~base,amp[,phase]" is base + amp * sin(2 pi (t+phase)).
bool ExpandTemplate(const std::string& tmpl, const Entry& e, int frame, std::string& out,
                    std::string* error);
std::string FrameValue(const std::string& form, int frame, int frames);

// Renders every frame of the entry, stacked vertically, into one picture.
bool RenderPicture(const Entry& e, const std::string& tmpl, Image& out, std::string* error);

// Builds a font: the image (rows of variants), and the glyph file text.
bool RenderFont(const Entry& e, const std::filesystem::path& faceFile, Image& out,
                std::string& glyphFile, std::string* error);

}  // namespace assetc
