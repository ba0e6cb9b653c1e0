#!/usr/bin/env bash
# Installs the program into a temporary root as its package would, checks the installed files
# and the desktop entry, starts the installed program once (it makes its data folder and a new
# database in the user's data folder), and builds the Debian package and reads its dependencies.
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
r="$work/root/usr"
for f in bin/counterstar \
         share/applications/counterstar.desktop \
         share/icons/hicolor/scalable/apps/counterstar.svg \
         share/icons/hicolor/48x48/apps/counterstar.png \
         share/icons/hicolor/256x256/apps/counterstar.png \
         share/counterstar/朗森软件操作说明书.doc \
         share/counterstar/朗森软件功能问答.txt \
         share/counterstar/数据导入模版/商品资料.xls \
         share/counterstar/数据导入模版/会员资料.xls; do
  [ -s "$r/$f" ] || fail "not installed: $f"
done
[ -x "$r/bin/counterstar" ] || fail "the program is not executable"
[[ "$(file "$r/share/icons/hicolor/48x48/apps/counterstar.png")" == *"48 x 48"* ]] || fail "icon of the wrong size"
desktop-file-validate "$r/share/applications/counterstar.desktop" || fail "desktop entry not valid"
grep -q '^Name=朗森柜台星通用行业版$' "$r/share/applications/counterstar.desktop" || fail "desktop entry name"
grep -q '^Categories=Office;Finance;$' "$r/share/applications/counterstar.desktop" || fail "desktop entry categories"

# First start of the installed program: the data folder is made in the user's home, with a new
# database, the backup folder and the templates; the program reaches its login.
home="$work/home"
mkdir -p "$home"
HOME="$home" XDG_DATA_HOME="$home/.local/share" QT_QPA_PLATFORM=offscreen CS_AUTOMATION_LOG="$work/log.txt" \
  timeout 60 "$r/bin/counterstar" || fail "the installed program did not start and end cleanly"
grep -q '^login|' "$work/log.txt" || fail "no login: $(cat "$work/log.txt")"
data="$home/.local/share/朗森柜台星通用行业版"
[ -s "$data/QTXData1.mdb" ] || fail "no database in the data folder"
[ -d "$data/数据备份库" ] || fail "no backup folder"
[ -s "$data/数据导入模版/商品资料.xls" ] || fail "templates not copied"
[ ! -e "$r/bin/QTXData1.mdb" ] || fail "a database was made beside the installed program"

# Pointed at a database server, the installed program makes no database file in its data folder:
# a server that cannot be reached is named (the offer to correct the setting declined), and with
# a test server (CS_TEST_DATABASE) the program reaches its login on a new database there.
home2="$work/home2"
data2="$home2/.local/share/朗森柜台星通用行业版"
mkdir -p "$home2"
HOME="$home2" XDG_DATA_HOME="$home2/.local/share" QT_QPA_PLATFORM=offscreen CS_AUTOMATION_LOG="$work/log2.txt" \
  CS_DATABASE="host=/nonexistent-cs-folder dbname=shop connect_timeout=2" \
  timeout 60 "$r/bin/counterstar" && fail "the installed program started without its server"
grep -q '无法连接' "$work/log2.txt" || fail "unreachable server not named: $(cat "$work/log2.txt")"
[ ! -e "$data2/QTXData1.mdb" ] || fail "a database file was made for a program pointed at a server"
if [ -n "${CS_TEST_DATABASE:-}" ]; then
  db="cs_install_$$"
  psql_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)/psql
  "$psql_bin" -q -d "$CS_TEST_DATABASE" -c "CREATE DATABASE $db" || fail "cannot make a database on the test server"
  HOME="$home2" XDG_DATA_HOME="$home2/.local/share" QT_QPA_PLATFORM=offscreen CS_AUTOMATION_LOG="$work/log3.txt" \
    CS_DATABASE="$CS_TEST_DATABASE dbname=$db" timeout 60 "$r/bin/counterstar" || fail "the installed program did not start on the server"
  "$psql_bin" -q -d "$CS_TEST_DATABASE" -c "DROP DATABASE $db"
  grep -q '^login|' "$work/log3.txt" || fail "no login on the server: $(cat "$work/log3.txt")"
  [ ! -e "$data2/QTXData1.mdb" ] || fail "a database file was made for a program pointed at a server"
  [ -d "$data2/数据备份库" ] || fail "no backup folder for a program pointed at a server"
fi

# The package and what it depends on.
(cd "$work" && cpack -G DEB -B "$work/pkg" --config "$build/CPackConfig.cmake" >/dev/null) || fail "cpack"
deb="$(ls "$work"/pkg/*.deb)"
info="$(dpkg-deb -I "$deb")"
depends="$(sed -n 's/^ Depends: //p' <<<"$info")"
for d in libqt6widgets6 libqt6printsupport6 libsqlite3-0 qt6-translations-l10n fonts-wqy-zenhei fonts-arphic-uming xdg-utils; do
  [[ "$depends" == *"$d"* ]] || fail "package does not depend on $d: $depends"
done
recommends="$(sed -n 's/^ Recommends: //p' <<<"$info")"
[[ "$recommends" == *postgresql-client* ]] || fail "package does not recommend postgresql-client (server backup and restore): $recommends"
dpkg-deb -c "$deb" > "$work/contents.txt"
grep -q './usr/share/applications/counterstar.desktop' "$work/contents.txt" || fail "desktop entry not in the package"
grep -q './usr/bin/counterstar' "$work/contents.txt" || fail "program not in the package"
echo "1 passed, 0 failed"
