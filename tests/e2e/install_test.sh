#!/usr/bin/env bash
# Installs the game as a desktop game would be (a staging DESTDIR under prefix /usr), checks
# what lands where, validates the desktop entry and the metainfo, and plays the installed
# game headless from an empty folder with a fresh home: its settings, profiles and log must
# go to the per-user data folder and nothing to the folder it was started from. Then: a
# folder holding game.ini keeps its own settings, and --data refuses what is no folder.
# Usage: install_test.sh BUILD_DIR
set -uo pipefail
build=${1:?usage: install_test.sh BUILD_DIR}
app_id=org.teahouse_game.Teahouse
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
need() {
  command -v "$1" >/dev/null || { echo "FAIL: $1 is missing: run scripts/setup ($2)" >&2; exit 1; }
}
need desktop-file-validate desktop-file-utils
need xmllint libxml2-utils
need appstreamcli appstream

tmp=$(mktemp -d /tmp/th-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
stage=$tmp/stage
if ! DESTDIR=$stage cmake --install "$build" --prefix /usr >"$tmp/install.out" 2>&1; then
  cat "$tmp/install.out" >&2
  echo "FAIL: cmake --install failed" >&2
  exit 1
fi
usr=$stage/usr

# What is installed, outside the data tree, exactly.
sizes="16 22 24 32 48 64 128 256"
want=(bin/teahouse share/teahouse/game.ini "share/applications/$app_id.desktop"
      "share/metainfo/$app_id.metainfo.xml")
for s in $sizes; do want+=("share/icons/hicolor/${s}x${s}/apps/$app_id.png"); done
got=$(cd "$usr" && find . -path ./share/teahouse/data -prune -o -type f -print |
      sed 's|^\./||' | sort)
expected=$(printf '%s\n' "${want[@]}" | sort)
if [ "$got" != "$expected" ]; then
  fail "installed files differ from the expected set:"
  diff <(echo "$expected") <(echo "$got") >&2
fi
[ -x "$usr/bin/teahouse" ] || fail "bin/teahouse is not executable"
for f in elem.ini cursors/cursor.ini game_font_n.tga icon.tga _icon.tga sounds/snd.ini \
         levels/arcade.ini levels/puzzle.ini; do
  [ -s "$usr/share/teahouse/data/$f" ] || fail "the installed data tree has no $f"
done
grep -q '^name=Teahouse' "$usr/share/teahouse/game.ini" ||
  fail "the installed game.ini has no window name"

# The icons: PNG files of their own size with an alpha channel (colour type 6).
for s in $sizes; do
  png=$usr/share/icons/hicolor/${s}x${s}/apps/$app_id.png
  head=$(od -An -tx1 -N26 "$png" 2>/dev/null | tr -d ' \n')
  hex=$(printf '%08x' "$s")
  [ "${head:0:16}" = 89504e470d0a1a0a ] || { fail "$png is not a PNG"; continue; }
  [ "${head:32:8}${head:40:8}" = "$hex$hex" ] || fail "$png is not ${s}x${s}"
  [ "${head:50:2}" = 06 ] || fail "$png has no alpha channel"
done

# The desktop entry passes the desktop's own validator and starts the installed binary.
desktop=$usr/share/applications/$app_id.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate refuses $desktop"
grep -qx 'Exec=teahouse' "$desktop" || fail "the desktop entry does not run teahouse"
grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon"

# The metainfo is well-formed, passes the software centre's validator and says what it needs.
meta=$usr/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$meta" >&2 || fail "appstreamcli refuses $meta"
if xmllint --noout "$meta"; then
  for q in "/component[@type='desktop-application']" "/component/id[text()='$app_id']" \
           /component/name /component/summary /component/description/p \
           /component/metadata_license /component/project_license \
           "/component/launchable[@type='desktop-id'][text()='$app_id.desktop']" \
           "/component/content_rating[@type='oars-1.1']"; do
    xmllint --xpath "$q" "$meta" >/dev/null 2>&1 || fail "the metainfo has no $q"
  done
else
  fail "the metainfo is not well-formed XML"
fi

# The installed game, started from an empty folder with a fresh home: a first player's
# name, a debug dump into the log, a screenshot, then the window closes.
mkdir -p "$tmp/empty" "$tmp/home" "$tmp/xdg" "$tmp/rt"
cat >"$tmp/first.script" <<SCRIPT
frame 25
wait 5200
type Mei
key tap 13
wait 1500
type xWAVTRACER
wait 50
shot $tmp/first.png
SCRIPT
run() {  # run DIR ARGS... : the installed game, headless, in DIR with the fresh home
  local dir=$1
  shift
  (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER \
     -u TEAHOUSE_TEST_ALLOW_NO_DISPLAY HOME="$tmp/home" XDG_DATA_HOME="$tmp/xdg" \
     XDG_RUNTIME_DIR="$tmp/rt" SDL_AUDIODRIVER=dummy timeout 120 "$usr/bin/teahouse" "$@")
}
user=$tmp/xdg/$app_id
# Without a display a windowed start is refused before it writes anything, anywhere.
run "$tmp/empty" >/dev/null 2>"$tmp/nodisplay.err"
status=$?
[ $status -eq 1 ] || fail "a windowed start without a display exited with $status, not 1"
grep -q "no display was found" "$tmp/nodisplay.err" ||
  fail "without a display: $(cat "$tmp/nodisplay.err")"
[ ! -e "$user" ] || fail "a start refused for want of a display made $user"
run "$tmp/empty" --headless --script "$tmp/first.script" >"$tmp/first.out" 2>"$tmp/first.err"
status=$?
[ $status -eq 0 ] || { fail "the installed game exited with $status"; cat "$tmp/first.err" >&2; }
[ -s "$tmp/first.png" ] || fail "the installed game presented no frame"
leftover=$(ls -A "$tmp/empty")
[ -z "$leftover" ] || fail "the installed game wrote into the folder it was started from: $leftover"
for f in game.ini profiles.ini gerr.log; do
  [ -s "$user/$f" ] || fail "$f is not in the per-user folder $user"
done
grep -q '^name=Teahouse' "$user/game.ini" 2>/dev/null ||
  fail "the per-user game.ini is not the installed defaults"
grep -q '^x=' "$user/game.ini" 2>/dev/null || fail "the window settings were not written back"
grep -q 'MAIN_PLAYER=Mei' "$user/profiles.ini" 2>/dev/null || fail "the new player was not saved"
grep -q 'sndDBGOut' "$user/gerr.log" 2>/dev/null || fail "the debug dump is not in the per-user log"
[ -z "$(ls -A "$tmp/home")" ] || fail "with XDG_DATA_HOME set, the home folder was written to"

# A second start keeps the player's own settings: the name typed before is the player.
sed -i 's/^name=Teahouse/name=Teahouse Again/' "$user/game.ini"
printf 'wait 200\n' >"$tmp/again.script"
run "$tmp/empty" --headless --script "$tmp/again.script" >/dev/null 2>"$tmp/again.err" ||
  fail "the second start failed: $(cat "$tmp/again.err")"
grep -q '^name=Teahouse Again' "$user/game.ini" ||
  fail "the second start replaced the player's game.ini"

# A folder holding game.ini keeps its settings and log there, with the installed data.
mkdir -p "$tmp/own"
printf '[main]\r\nname=Own\r\nx=-1\r\ny=-1\r\nxs=640\r\nys=480\r\n' >"$tmp/own/game.ini"
before=$(md5sum "$user/game.ini")
printf 'wait 200\ntype xWAVTRACER\nwait 50\n' >"$tmp/own.script"
run "$tmp/own" --headless --script "$tmp/own.script" >/dev/null 2>"$tmp/own.err" ||
  fail "the run from a folder with game.ini failed: $(cat "$tmp/own.err")"
grep -q '^x=' "$tmp/own/game.ini" || fail "the folder's own game.ini was not written back"
[ -s "$tmp/own/gerr.log" ] || fail "the folder's own gerr.log was not written"
[ "$(md5sum "$user/game.ini")" = "$before" ] || fail "the per-user game.ini changed"

# --data: no folder is a bad option (2); a folder without the data is one clear error (1).
run "$tmp/empty" --headless --data "$tmp/none" >/dev/null 2>"$tmp/bad.err"
status=$?
[ $status -eq 2 ] || fail "--data with no folder exited with $status, not 2"
grep -q -- "--data" "$tmp/bad.err" || fail "--data with no folder says: $(cat "$tmp/bad.err")"
mkdir -p "$tmp/bare"
run "$tmp/empty" --headless --data "$tmp/bare" --script "$tmp/again.script" \
  >/dev/null 2>"$tmp/bare.err"
status=$?
[ $status -eq 1 ] || fail "--data with a folder without data exited with $status, not 1"
grep -q "data was not found.* in $tmp/bare\\." "$tmp/bare.err" ||
  fail "--data with a folder without data says: $(cat "$tmp/bare.err")"
run "$tmp/empty" --headless --data "$usr/share/teahouse/data" --script "$tmp/again.script" \
  >/dev/null 2>"$tmp/tree.err"
grep -q "looks like the data folder itself" "$tmp/tree.err" ||
  fail "--data naming the data folder itself says: $(cat "$tmp/tree.err")"
run "$tmp/empty" --headless --data "$usr/share/teahouse" --script "$tmp/again.script" \
  >/dev/null 2>"$tmp/good.err" ||
  fail "--data naming the installed tree failed: $(cat "$tmp/good.err")"
[ -z "$(ls -A "$tmp/empty")" ] ||
  fail "the --data runs wrote into the folder they were started from"

[ $failures -eq 0 ] && echo "install: everything in place"
exit $((failures > 0))
