#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack from this build tree into a
# temporary folder, then its file list, its unpacked program, or lintian's verdict.
# Usage: package_test.sh BUILD_DIR contents|lintian MODULE... (the build's DV_MODULES)
set -euo pipefail
build=$1
check=$2
modules=("${@:3}")
[ "${#modules[@]}" -gt 0 ] || { echo "usage: package_test.sh BUILD_DIR contents|lintian MODULE..."; exit 2; }
skipped=77

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$check" = lintian ] && ! command -v lintian >/dev/null; then
  echo "lintian is not installed"
  exit $skipped
fi

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(echo "$work"/out/dormivue_*.deb)
[ -f "$deb" ] || { echo "no package made"; cat "$work/cpack.log"; exit 1; }

fail() {
  echo "FAIL: $*"
  exit 1
}

check_contents() {
  local expected="$work/expected" actual="$work/actual" module
  {
    cat <<'LIST'
./etc/xdg/autostart/dormivue-idle.desktop
./usr/bin/dormivue
./usr/lib/dormivue/platform/libdormivue-gtk-dialog.so
./usr/lib/dormivue/platform/libdormivue-platform.so
./usr/lib/systemd/user/dormivue-idle.service
./usr/share/applications/dormivue-settings.desktop
./usr/share/doc/dormivue/changelog.gz
./usr/share/doc/dormivue/copyright
./usr/share/icons/hicolor/256x256/apps/dormivue-settings.png
./usr/share/icons/hicolor/48x48/apps/dormivue-settings.png
./usr/share/icons/hicolor/96x96/apps/dormivue-settings.png
./usr/share/lintian/overrides/dormivue
./usr/share/man/man1/dormivue.1.gz
LIST
    for module in "${modules[@]}"; do
      echo "./usr/lib/dormivue/modules/$module.so"
      echo "./usr/libexec/xscreensaver/dormivue-$module"
      echo "./usr/share/xscreensaver/config/dormivue-$module.xml"
    done
  } | LC_ALL=C sort >"$expected"
  # Files only: a stray install (a test helper, a header) shows up as a difference.
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort >"$actual"
  diff -u "$expected" "$actual" || fail "the package's files differ from the list above"

  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libc6 libsdl2-2.0-0 libsqlite3-0 libgtk-3-0; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
  done

  # The unpacked tree, in a folder of its own, finds its platform library and modules.
  dpkg -x "$deb" "$work/root"
  mkdir -p "$work/runtime"
  chmod 700 "$work/runtime"
  local listing
  listing=$(env -u DORMIVUE_MODULE_PATH USER_INI="$work/profile.db" XDG_RUNTIME_DIR="$work/runtime" \
    XDG_CONFIG_HOME="$work/config" "$work/root/usr/bin/dormivue" list)
  echo "$listing"
  # A title in quotes: the module was loaded, not only found.
  for module in "${modules[@]}"; do
    grep -q "^$module  *\"[^\"]*\" .* $work/root/usr/lib/dormivue/modules/$module.so\$" <<<"$listing" ||
      fail "the unpacked dormivue list does not show $module loaded from the unpacked tree"
  done
  [ "$(wc -l <<<"$listing")" -eq "${#modules[@]}" ] ||
    fail "dormivue list shows more than the build's ${#modules[@]} modules"

  check_gtk_plugin

  check_desktop_entry

  zcat "$work/root/usr/share/man/man1/dormivue.1.gz" | grep -q '^\.TH DORMIVUE 1' ||
    fail "the manual page is not dormivue(1)"
}

# The settings window in the desktop's menus: an entry that starts the installed
# program, with an icon of each listed size.
check_desktop_entry() {
  local entry="$work/root/usr/share/applications/dormivue-settings.desktop"
  if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "desktop-file-validate finds fault with the entry"
  else
    echo "desktop-file-validate is not installed: the entry is not validated"
  fi
  grep -qx 'Exec=dormivue settings' "$entry" || fail "the entry does not start dormivue settings"
  local icon side
  for side in 48 96 256; do
    icon="$work/root/usr/share/icons/hicolor/${side}x${side}/apps/dormivue-settings.png"
    # The PNG header: width and height, then depth 8 and colour type 6 (RGBA).
    [ "$(od -An -tu1 -j16 -N10 "$icon" | tr -s ' ')" = " 0 0 $((side / 256)) $((side % 256)) 0 0 $((side / 256)) $((side % 256)) 8 6" ] ||
      fail "the ${side}x${side} icon is no ${side}x${side} RGBA PNG"
  done
}

# Only configure maps GTK, from the plugin beside the platform library; without the
# plugin it says so in one line.
check_gtk_plugin() {
  local program="$work/root/usr/bin/dormivue" plugin="$work/root/usr/lib/dormivue/platform/libdormivue-gtk-dialog.so"
  if readelf -d "$program" | grep -E 'NEEDED.*lib(gtk|gdk)-3'; then
    fail "dormivue itself is linked against GTK"
  fi
  run_configure() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u DORMIVUE_MODULE_PATH USER_INI="$work/profile.db" \
      XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" "$program" configure bounce \
      2>"$work/configure.err"
  }
  local status=0
  run_configure || status=$?
  [ "$status" -eq 2 ] && grep -q 'no display for the dialog' "$work/configure.err" ||
    { cat "$work/configure.err"; fail "configure without a display: status $status"; }
  rm "$plugin"
  status=0
  run_configure || status=$?
  cat "$work/configure.err"
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/configure.err")" -eq 1 ] &&
    grep -q 'the GTK dialog cannot be loaded' "$work/configure.err" ||
    fail "configure without its plugin: status $status"
}

# Silent down to the pedantic level: any finding fails, and the package's overrides
# (cmake/debian/lintian-overrides) say why each tag they keep is no fault.
check_lintian() {
  # Run as root in CI; lintian says so on stderr, which is not a finding.
  local report
  report=$(lintian -I --pedantic --fail-on error,warning,info,pedantic "$deb" 2>/dev/null) ||
    { echo "$report"; fail "lintian"; }
  [ -z "$report" ] || { echo "$report"; fail "lintian reports findings"; }
  echo "lintian: no findings"
}

case "$check" in
  contents) check_contents ;;
  lintian) check_lintian ;;
  *) fail "unknown check $check" ;;
esac
