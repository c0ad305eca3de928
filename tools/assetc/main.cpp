// assetc: copies the hand-authored data tree and generates every picture, font and sound the
// game loads, from the sources in art/ as listed in tools/assetc/manifest.txt.
//
// Each output is stamped with a hash of everything it is made from (its manifest line, its
// source, the fonts and this program itself), so a second run with nothing changed does nothing.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetc/contact_sheet.h"
#include "tools/assetc/image.h"
#include "tools/assetc/manifest.h"
#include "tools/assetc/render.h"

#ifdef ASSETC_HAVE_SOUND
#include "tools/assetc/sound/build_sounds.h"
#endif

namespace fs = std::filesystem;
using namespace assetc;

namespace {

// Mixes in one byte at a time, xor before multiply, so the order of the bytes counts. An empty
// string returns h unchanged. Stamps and stamp file names both come from here, so changing either
// constant makes every output rebuild once.
uint64_t Fnv(const std::string& s, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// Zero padding keeps the text at 16 digits (255 gives 00000000000000ff); with the terminator that
// fills buf exactly.
std::string Hex64(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Copies every file of src into dst whose content differs; returns the number copied or -1.
int CopyTree(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  // A source tree without this folder counts as nothing to copy, not as a failure.
  if (!fs::is_directory(src, ec)) return 0;
  int copied = 0;
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    // Keeps the folder layout: src/a/b.ini goes to dst/a/b.ini.
    fs::path out = dst / fs::relative(it->path(), src);
    std::string a, b;
    if (!ReadFile(it->path(), a)) {
      std::fprintf(stderr, "assetc: cannot read %s\n", it->path().c_str());
      return -1;
    }
    // Whole contents are compared, not times. An equal file is neither rewritten nor counted; an
    // output that cannot be read, such as one not there yet, is written.
    if (ReadFile(out, b) && a == b) continue;
    if (!WriteFileAtomic(out, a)) {
      std::fprintf(stderr, "assetc: cannot write %s\n", out.c_str());
      return -1;
    }
    ++copied;
  }
  return copied;
}

// Settings of one run. main fills them in before the worker threads start, and from then on they
// are only read, so no lock guards them.
struct Context {
  fs::path source;   // repository root
  fs::path outRoot;  // parent of the data tree (manifest paths start with "data/")
  // Holds one small file per manifest output, containing the hash that output was last built from.
  fs::path stamps;
  std::vector<fs::path> fontDirs;
  // Stays 0 when the program cannot read its own file.
  uint64_t toolHash = 0;
  bool force = false;
};

// The first folder that holds the name wins, so the order of the --font-dir options matters. An
// empty path means not found; main stops on that before it queues a font.
fs::path FindFace(const Context& ctx, const std::string& name) {
  for (auto& d : ctx.fontDirs) {
    std::error_code ec;
    if (fs::exists(d / name, ec)) return d / name;
  }
  return {};
}

// Writes the outputs of one entry; returns false with a message on failure.
bool Build(const Context& ctx, const Entry& e, const std::string& input, std::string* error) {
  Image img;
  fs::path out = ctx.outRoot / e.out;
  if (e.mode == Mode::kFont) {
    std::string glyphs;
    if (!RenderFont(e, FindFace(ctx, e.source), img, glyphs, error)) return false;
    fs::path fh = out;
    // Outputs builds this name the same way; the two must agree, or the font would look unbuilt on
    // each run.
    fh.replace_extension(".fh");
    // The lift works on a copy, so the grey file is written from the picture as rendered.
    Image colour = img;
    LiftPureBlack(colour);
    return WriteTga24(out, colour) && WriteTgaGrey(ctx.outRoot / e.alpha, img) &&
           WriteFileAtomic(fh, glyphs);
  }
  if (!RenderPicture(e, input, img, error)) return false;
  // Pictures the game stretches (scroll paper, note edges, button middles) stay undithered:
  // the pattern would grow into visible blocks.
  auto dither = [&](Image& im) {
    // Dithering is on unless the value is exactly "0"; dither=no still dithers.
    auto it = e.params.find("dither");
    if (it == e.params.end() || it->second != "0") Dither565(im);
  };
  bool ok = true;
  switch (e.mode) {
    case Mode::kOpaque: {
      // This format has no alpha, so the picture is flattened first. The lift comes last because
      // it must judge the colours that are really written, after the dither has changed them.
      Image flat = FlattenOver(img, 20);
      dither(flat);
      LiftPureBlack(flat);
      ok = WriteTga24(out, flat);
      break;
    }
    case Mode::kOwnAlpha: {
      Image c = img;
      dither(c);
      LiftPureBlack(c);
      // Puts the rendered alpha back, so the file carries it whatever the two steps above did to
      // the fourth bytes.
      for (size_t i = 0; i < c.rgba.size(); i += 4) c.rgba[i + 3] = img.rgba[i + 3];
      ok = WriteTga32(out, c);
      break;
    }
    case Mode::kAlphaFile: {
      Image c = img;
      dither(c);
      LiftPureBlack(c);
      ok = WriteTga24(out, c);
      // Of the entries that share an alpha file only the first in the manifest writes it. That
      // also keeps two workers from writing the same file at once.
      if (ok && e.writesAlpha) ok = WriteTgaGrey(ctx.outRoot / e.alpha, img);
      break;
    }
    case Mode::kAdditive:
      // No lift here: black adds nothing to the screen in an additive picture, so it has to stay
      // black.
      ok = WriteTga24(out, PremultipliedColour(img));
      break;
    case Mode::kAdditiveAlpha:
      ok = WriteTga24(out, PremultipliedColour(img));
      if (ok && e.writesAlpha) ok = WriteTgaGrey(ctx.outRoot / e.alpha, img);
      break;
    case Mode::kJpeg:
    case Mode::kJpegAlpha: {
      // Where a JPEG has an alpha file its hidden parts are dark, so a soft edge never shows
      // a light fringe.
      Image flat = FlattenOver(img, 20);
      dither(flat);
      ok = WriteJpeg(out, flat, 92);
      if (ok && e.mode == Mode::kJpegAlpha && e.writesAlpha)
        ok = WriteTgaGrey(ctx.outRoot / e.alpha, img);
      break;
    }
    // Fonts have returned above; the case is here so that the switch names every mode.
    case Mode::kFont:
      break;
  }
  if (!ok && error) *error = "cannot write " + out.string();
  return ok;
}

// Must list what Build writes, since main rebuilds an entry when one of these files is gone. A
// shared alpha file is listed for each entry that uses it, so deleting it also brings back the
// entry that writes it.
std::vector<fs::path> Outputs(const Context& ctx, const Entry& e) {
  std::vector<fs::path> v{ctx.outRoot / e.out};
  if (!e.alpha.empty()) v.push_back(ctx.outRoot / e.alpha);
  if (e.mode == Mode::kFont) {
    fs::path fh = ctx.outRoot / e.out;
    fh.replace_extension(".fh");
    v.push_back(fh);
  }
  return v;
}

// The desktop's icons: the window icon's picture (the manifest's data/icon.tga line) drawn
// afresh at each size, as PNG files in the icon theme's layout DIR/NxN/apps/NAME.png.
int WriteIcons(const Context& ctx, const std::vector<Entry>& entries, const fs::path& dir,
               const std::string& name) {
  // At most one entry can match, because ParseManifest refuses a second line for the same output.
  const Entry* icon = nullptr;
  for (const Entry& e : entries)
    if (e.out == "data/icon.tga") icon = &e;
  std::string svg;
  if (!icon || !ReadFile(ctx.source / icon->source, svg)) {
    std::fprintf(stderr, "assetc: the manifest has no readable data/icon.tga picture\n");
    return 1;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // Works on a copy, so the parameters stay and only the size changes; {{w}} and {{h}} in the
    // template follow it.
    Entry e = *icon;
    e.width = e.height = size;
    // One frame only, or an animated icon would come out as a tall strip instead of a square.
    e.frames = 1;
    Image img;
    std::string error;
    const fs::path out =
        dir / (std::to_string(size) + "x" + std::to_string(size)) / "apps" / (name + ".png");
    std::error_code ec;
    fs::create_directories(out.parent_path(), ec);
    // RenderPicture fills error whenever it fails, so an empty error means the PNG could not be
    // written.
    if (!RenderPicture(e, svg, img, &error) || !WritePng(out, img)) {
      std::fprintf(stderr, "assetc: %s: %s\n", out.c_str(),
                   error.empty() ? "cannot write" : error.c_str());
      return 1;
    }
  }
  return 0;
}

// Returns 2, which main passes on as the exit code for a wrong call; a failed build exits with 1.
int Usage() {
  std::fprintf(
      stderr,
      "usage: assetc --source <repo> --out <data dir> [--manifest <file>] [--stamps <dir>] "
      "[--font-dir <dir>]... [--force] [--no-sounds] [--contact-sheet <file.png> [--zoom <k>] "
      "[--only "
      "<text>]]\n"
      "       assetc --source <repo> --icons <dir> --icon-name <name> [--manifest <file>]\n");
  return 2;
}

}  // namespace

// Order matters: hand-made files are copied, stale entries are found, the workers build them, and
// sounds and the contact sheet follow once all workers have finished. A failure in one stage ends
// the run before the next.
int main(int argc, char** argv) {
  Context ctx;
  ctx.source = ".";
  fs::path out = "data";
  fs::path sheet;
  fs::path manifest;
  fs::path icons;
  std::string iconName;
  bool sounds = true;
  double zoom = 1.0;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option that needs a value but stands last matches no branch below and ends in Usage.
    bool more = i + 1 < argc;
    if (a == "--source" && more) {
      ctx.source = argv[++i];
    } else if (a == "--out" && more) {
      out = argv[++i];
    } else if (a == "--manifest" && more) {
      manifest = argv[++i];
    } else if (a == "--stamps" && more) {
      ctx.stamps = argv[++i];
    } else if (a == "--font-dir" && more) {
      ctx.fontDirs.emplace_back(argv[++i]);
    } else if (a == "--contact-sheet" && more) {
      sheet = argv[++i];
    } else if (a == "--zoom" && more) {
      zoom = std::atof(argv[++i]);
    } else if (a == "--icons" && more) {
      icons = argv[++i];
    } else if (a == "--icon-name" && more) {
      iconName = argv[++i];
    } else if (a == "--only" && more) {
      only = argv[++i];
    } else if (a == "--no-sounds") {
      sounds = false;
    } else if (a == "--force") {
      ctx.force = true;
    } else {
      return Usage();
    }
  }
  // Icon mode leaves here, so it needs no --out and touches neither the data tree nor the stamps.
  if (!icons.empty()) {
    if (iconName.empty()) return Usage();
    std::string text, err;
    std::vector<Entry> entries;
    const fs::path list = manifest.empty() ? ctx.source / "tools/assetc/manifest.txt" : manifest;
    if (!ReadFile(list, text) || !ParseManifest(text, entries, &err)) {
      std::fprintf(stderr, "assetc: %s: %s\n", list.c_str(),
                   err.empty() ? "unreadable" : err.c_str());
      return 1;
    }
    return WriteIcons(ctx, entries, icons, iconName);
  }
  // Manifest paths begin with data/ and are joined to the parent folder, so another name would
  // split copied and generated files over two folders. "build/data" gives the parent "build";
  // "build/data/" is refused, as its file name part is empty.
  if (out.filename() != "data") {
    std::fprintf(stderr, "assetc: the output folder must be called data\n");
    return 2;
  }
  ctx.outRoot = out.parent_path();
  if (ctx.stamps.empty()) ctx.stamps = ctx.outRoot / ".assetc-stamps";
  std::error_code ec;
  fs::create_directories(out, ec);
  fs::create_directories(ctx.stamps, ec);
  int copied = CopyTree(ctx.source / "data", out);
  if (copied < 0) return 1;

  std::string manifestText, error;
  if (manifest.empty()) manifest = ctx.source / "tools/assetc/manifest.txt";
  if (!ReadFile(manifest, manifestText)) {
    std::fprintf(stderr, "assetc: cannot read %s\n", manifest.c_str());
    return 1;
  }
  std::vector<Entry> entries;
  if (!ParseManifest(manifestText, entries, &error)) {
    std::fprintf(stderr, "assetc: %s\n", error.c_str());
    return 1;
  }
  // The drawing code is part of every picture's source: a rebuilt assetc remakes them all.
  std::string self;
  // On Linux the first path is the running program itself; argv[0] is the fallback elsewhere.
  if (ReadFile("/proc/self/exe", self) || ReadFile(argv[0], self)) ctx.toolHash = Fnv(self);

  // Decide what needs building.
  struct Job {
    // Points into entries, which must not grow or move while jobs exist.
    const Entry* e;
    std::string input;
    std::string stamp;
    fs::path stampFile;
  };
  std::vector<Job> jobs;
  for (const Entry& e : entries) {
    Job j{&e, {}, {}, {}};
    std::string key = e.text + "\n" + Hex64(ctx.toolHash) + "\n";
    if (e.mode == Mode::kFont) {
      fs::path face = FindFace(ctx, e.source);
      std::string faceData;
      if (face.empty() || !ReadFile(face, faceData)) {
        std::fprintf(stderr, "assetc: manifest line %d: font face %s not found\n", e.line,
                     e.source.c_str());
        return 1;
      }
      key += Hex64(Fnv(faceData));
    } else {
      // The text is read once and kept in the job, so a worker draws from the same bytes the stamp
      // covers even if the file changes meanwhile.
      if (!ReadFile(ctx.source / e.source, j.input)) {
        std::fprintf(stderr, "assetc: manifest line %d: cannot read %s\n", e.line,
                     e.source.c_str());
        return 1;
      }
      key += j.input;
    }
    j.stamp = Hex64(Fnv(key));
    // Hashing the output path gives a flat file name without slashes, so no subfolders are needed.
    j.stampFile = ctx.stamps / Hex64(Fnv(e.out));
    std::string old;
    // A missing or unreadable stamp counts as stale.
    bool fresh = !ctx.force && ReadFile(j.stampFile, old) && old == j.stamp;
    for (auto& p : Outputs(ctx, e)) fresh = fresh && fs::exists(p, ec);
    if (!fresh) jobs.push_back(std::move(j));
  }

  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex logLock;
  auto worker = [&] {
    // The atomic counter hands each index to one worker. With 3 jobs, whoever draws 3 or more is
    // done.
    for (size_t k; (k = next++) < jobs.size();) {
      std::string err;
      if (!Build(ctx, *jobs[k].e, jobs[k].input, &err)) {
        std::lock_guard<std::mutex> l(logLock);
        std::fprintf(stderr, "assetc: %s: %s\n", jobs[k].e->out.c_str(), err.c_str());
        failed = true;
        // One failure does not stop the others, so a single run reports every entry that fails.
        continue;
      }
      // Written last, after the outputs: a build that is cut short leaves no matching new stamp
      // and is done again next time.
      WriteFileAtomic(jobs[k].stampFile, jobs[k].stamp);
    }
  };
  // hardware_concurrency may return 0 when the count is unknown, hence at least 1; 16 cores still
  // give 4 threads.
  unsigned n = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < n; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  if (failed) return 1;
  if (!jobs.empty() || copied > 0)
    std::printf("assetc: %d data files copied, %zu pictures and fonts built\n", copied,
                jobs.size());

#ifndef ASSETC_HAVE_SOUND
  (void)sounds;  // nothing to skip in a build without the sound synthesiser
#else
  if (sounds && BuildSounds(ctx.source / "art", out, ctx.force) != 0) return 1;
#endif

  // Gets all entries, not just the jobs of this run, so pictures that were already up to date are
  // included.
  if (!sheet.empty() && !WriteContactSheet(entries, ctx.outRoot, sheet, &error, zoom, only)) {
    std::fprintf(stderr, "assetc: contact sheet: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
