#!/bin/sh
# A copy of a build tree's programs that an unprivileged user can run, wherever the
# build tree is: a clone in a 0700 home (root's on a fresh system) is out of that
# user's reach, and a folder the user made private is never opened up for a test.
#   unprivileged_copy.sh BUILD_DIR [UID]
# Makes a new folder under ${TMPDIR:-/tmp} and in it:
#   - the build installed (cmake --install; $CMAKE, else cmake on PATH): bin/dormivue
#     with its platform and modules under lib/dormivue/, found $ORIGIN-relative;
#   - bin/dormivue-MODULE, links to dormivue, as the build tree has them;
#   - each module folder of the build tree (modules/, tests/host/modules/, ...) at its
#     path in the tree, so that a path into the build tree names the same file in the
#     copy once BUILD_DIR/ is replaced by the copy's folder;
#   - source/tests/lsan_suppressions.txt, the one source file that test runs name
#     (LSAN_OPTIONS), at its path under the source tree with source/ before it.
# Only the new folder is opened (everyone may read and enter, nobody else may write);
# then UID (default 65534, nobody) must be able to run the program there. Prints the
# folder's path; the caller removes it. On any failure: a line on stderr, exit 1, and
# nothing left behind. One copy serves every run of a test program or script: the
# install copies a few megabytes and takes well under a second.
set -eu
build=$(realpath "$1")
uid=${2:-65534}
source=$(realpath "$(dirname "$0")/../..")

copy=$(mktemp -d "${TMPDIR:-/tmp}/dormivue-unprivileged-XXXXXX") || {
  echo "unprivileged copy: cannot make a folder in ${TMPDIR:-/tmp}" >&2
  exit 1
}
failed() {
  echo "unprivileged copy: $*" >&2
  rm -rf "$copy"
  exit 1
}

log=$("${CMAKE:-cmake}" --install "$build" --prefix "$copy" 2>&1) ||
  failed "cmake --install $build failed:
$log"
for program in "$build"/bin/dormivue-*; do
  if [ -L "$program" ]; then ln -s dormivue "$copy/bin/${program##*/}"; fi
done
# The build's own module folders; the install has its modules under lib/dormivue/.
(cd "$build" && find . -path ./_CPack_Packages -prune -o -type d -name CMakeFiles -prune -o \
  -type f -name '*.so' -path '*/modules/*' -print) | while read -r module; do
  mkdir -p "$copy/${module%/*}" && cp "$build/$module" "$copy/$module" || exit 1
done || failed "cannot copy the build's modules"
mkdir -p "$copy/source/tests"
cp "$source/tests/lsan_suppressions.txt" "$copy/source/tests/" ||
  failed "no tests/lsan_suppressions.txt in $source"
chmod -R u+rwX,go+rX,go-w "$copy"

if [ "$(id -u)" = 0 ] && [ "$uid" != 0 ]; then
  setpriv --reuid="$uid" --regid="$uid" --clear-groups test -x "$copy/bin/dormivue" ||
    failed "user $uid cannot run $copy/bin/dormivue (is a folder above $copy private?)"
fi
echo "$copy"
