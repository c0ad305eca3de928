/*
 * Turns an SVG template and a manifest entry into one tall picture with the frames below each
 * other. For each frame RenderPicture has ExpandTemplate fill in the placeholders, with FrameValue
 * working out values that change over time and Expr doing arithmetic; librsvg then draws the text
 * into that frame's strip of a shared cairo surface. The first error stops the loop, and out is
 * assigned only when every frame succeeded.
 */
#include "tools/assetc/render.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace assetc {

std::string FrameValue(const std::string& form, int frame, int frames) {
  auto fmt = [](double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    return std::string(buf);
  };
  if (!form.empty() && form[0] == '~') {
    // Numbers left out stay 0. "~10,4" at frame 1 of 4 has t = 0.25, where the sine is 1, and
    // gives 14.000.
    double base = 0, amp = 0, phase = 0;
    std::sscanf(form.c_str() + 1, "%lf,%lf,%lf", &base, &amp, &phase);
    double t = double(frame) / frames;
    return fmt(base + amp * std::sin(2 * M_PI * (t + phase)));
  }
  size_t dots = form.find("..");
  // Anything that is not a ramp, such as a word, a colour or a plain number, is passed on exactly
  // as written.
  if (dots == std::string::npos || form[0] == '#') return form;
  double a = std::atof(form.substr(0, dots).c_str());
  std::string rest = form.substr(dots + 2);
  bool inclusive = false;
  double power = 1;
  // The exponent is cut off before the '!' is looked for, so the mark goes in front: "0..10!^2" at
  // frame 2 of 5 has t = 2/4, squared 0.25, and gives 2.500.
  size_t caret = rest.find('^');
  if (caret != std::string::npos) {
    power = std::atof(rest.c_str() + caret + 1);
    rest = rest.substr(0, caret);
  }
  if (!rest.empty() && rest.back() == '!') {
    inclusive = true;
    rest.pop_back();
  }
  double b = std::atof(rest.c_str());
  // Without '!' four frames stand at 0, 0.25, 0.5 and 0.75, so a loop does not show its first
  // picture twice. With '!' a single frame uses 0, which avoids dividing by zero.
  double t = inclusive ? (frames > 1 ? double(frame) / (frames - 1) : 0.0) : double(frame) / frames;
  t = std::pow(t, power);
  return fmt(a + (b - a) * t);
}

namespace {

// A small arithmetic evaluator for {{=expr}}: numbers, parameter names, + - * / and brackets.
struct Expr {
  const std::string& s;
  size_t p = 0;
  const Entry& e;
  int frame;
  bool ok = true;

  void Skip() {
    while (p < s.size() && s[p] == ' ') ++p;
  }
  double Factor() {
    Skip();
    if (p >= s.size()) {
      ok = false;
      return 0;
    }
    if (s[p] == '(') {
      ++p;
      double v = Sum();
      Skip();
      if (p < s.size() && s[p] == ')')
        ++p;
      else
        ok = false;
      return v;
    }
    if (s[p] == '-') {
      // The sign belongs to the next factor alone, so 2--3 gives 5.
      ++p;
      return -Factor();
    }
    if (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.') {
      size_t start = p;
      while (p < s.size() && (std::isdigit(static_cast<unsigned char>(s[p])) || s[p] == '.')) ++p;
      return std::atof(s.substr(start, p - start).c_str());
    }
    size_t start = p;
    while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_')) ++p;
    std::string name = s.substr(start, p - start);
    // Built-in names are tried before the parameters, so a parameter called w cannot be reached.
    if (name == "w") return e.width;
    if (name == "h") return e.height;
    if (name == "i") return frame;
    if (name == "n") return e.frames;
    if (name == "t") return double(frame) / e.frames;
    auto it = e.params.find(name);
    if (name.empty() || it == e.params.end()) {
      ok = false;
      return 0;
    }
    // A ramp or wave gives its value for this frame, already rounded to three decimals; a word
    // counts as 0.
    return std::atof(FrameValue(it->second, frame, e.frames).c_str());
  }
  double Product() {
    double v = Factor();
    for (Skip(); p < s.size() && (s[p] == '*' || s[p] == '/'); Skip()) {
      char op = s[p++];
      double r = Factor();
      // Dividing by zero gives 0, so no infinity ends up in the SVG text.
      v = op == '*' ? v * r : (r != 0 ? v / r : 0);
    }
    return v;
  }
  double Sum() {
    double v = Product();
    for (Skip(); p < s.size() && (s[p] == '+' || s[p] == '-'); Skip()) {
      char op = s[p++];
      double r = Product();
      v = op == '+' ? v + r : v - r;
    }
    return v;
  }
};

}  // namespace

bool ExpandTemplate(const std::string& tmpl, const Entry& e, int frame, std::string& out,
                    std::string* error) {
  out.clear();
  out.reserve(tmpl.size() + 256);
  size_t pos = 0;
  while (true) {
    size_t open = tmpl.find("{{", pos);
    if (open == std::string::npos) break;
    size_t close = tmpl.find("}}", open + 2);
    // An opening mark without its closing one ends the search, and the rest of the template is
    // copied as it stands.
    if (close == std::string::npos) break;
    out.append(tmpl, pos, open - pos);
    std::string key = tmpl.substr(open + 2, close - open - 2);
    std::string def;
    bool hasDefault = false;
    // The default may itself be a ramp, as in {{x|0..5}}, because it goes through FrameValue too.
    size_t bar = key.find('|');
    if (bar != std::string::npos) {
      def = key.substr(bar + 1);
      key = key.substr(0, bar);
      hasDefault = true;
    }
    std::string value;
    if (!key.empty() && key[0] == '=') {
      std::string expr = key.substr(1);
      Expr ev{expr, 0, e, frame};
      double v = ev.Sum();
      // Left-over text is an error as well: "2 3" stops before the 3.
      if (!ev.ok || ev.p != expr.size()) {
        if (error) *error = "bad expression '" + expr + "'";
        return false;
      }
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.3f", v);
      value = buf;
    } else if (key == "w") {
      value = std::to_string(e.width);
    } else if (key == "h") {
      value = std::to_string(e.height);
    } else if (key == "i") {
      value = std::to_string(frame);
    } else if (key == "n") {
      value = std::to_string(e.frames);
    } else if (key == "t") {
      value = FrameValue("0..1", frame, e.frames);
    } else if (auto it = e.params.find(key); it != e.params.end()) {
      value = FrameValue(it->second, frame, e.frames);
    } else if (hasDefault) {
      value = FrameValue(def, frame, e.frames);
    } else {
      if (error) *error = "template parameter '" + key + "' has no value";
      return false;
    }
    out += value;
    pos = close + 2;
  }
  out.append(tmpl, pos, std::string::npos);
  return true;
}

bool RenderPicture(const Entry& e, const std::string& tmpl, Image& out, std::string* error) {
  int totalH = e.height * e.frames;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, e.width, totalH);
  cairo_t* cr = cairo_create(surf);
  bool ok = true;
  std::string svg;
  for (int i = 0; i < e.frames && ok; ++i) {
    if (!ExpandTemplate(tmpl, e, i, svg, error)) {
      ok = false;
      break;
    }
    GError* gerr = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()),
                                              gsize(svg.size()), &gerr);
    if (!h) {
      if (error) *error = std::string("SVG: ") + (gerr ? gerr->message : "unreadable");
      if (gerr) g_error_free(gerr);
      ok = false;
      break;
    }
    RsvgRectangle vp{0, double(i) * e.height, double(e.width), double(e.height)};
    cairo_save(cr);
    // The clip keeps a drawing that reaches past its frame out of the neighbouring ones.
    cairo_rectangle(cr, 0, double(i) * e.height, e.width, e.height);
    cairo_clip(cr);
    if (!rsvg_handle_render_document(h, cr, &vp, &gerr)) {
      if (error) *error = std::string("SVG render: ") + (gerr ? gerr->message : "failed");
      if (gerr) g_error_free(gerr);
      ok = false;
    }
    // Lifts this frame's clip; clips only narrow, so the next frame would otherwise have nothing
    // left to draw on.
    cairo_restore(cr);
    g_object_unref(h);
  }
  cairo_destroy(cr);
  // cairo asks for a flush before its pixels are read directly. The surface owns them, so they are
  // converted before it is destroyed.
  cairo_surface_flush(surf);
  if (ok) {
    out = FromPremultiplied(cairo_image_surface_get_data(surf), e.width, totalH,
                            cairo_image_surface_get_stride(surf));
  }
  cairo_surface_destroy(surf);
  return ok;
}

}  // namespace assetc
