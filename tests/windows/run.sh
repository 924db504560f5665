#!/usr/bin/env bash
# Runs the Windows programs of a finished MinGW build under Wine:
#   the Installer writes the Launcher and makes both shortcuts through PowerShell,
#   the Launcher serves the web tree and lives as long as its browser,
#   the three programs carry the icon and version details, and the uninstall
#   entry's command removes what Setup placed and keeps the user's data.
#
#   tests/windows/run.sh BUILD_DIR
#
# BUILD_DIR comes from cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake and a
# full build; nothing is built here. Stand-ins from tests/windows take the place
# of powershell.exe (first on PATH) and msedge.exe (under ProgramFiles), and
# record the arguments they were given as they parsed them. The run has its own
# network namespace, so 127.0.0.1:19744 is its own, and one Wine prefix in a
# temporary folder. Needs wine, curl, unshare, ip, iconv and icoutils. Exit status 0 when every
# check passes.
set -u

if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "usage: $0 BUILD_DIR (a MinGW build of this repository)" >&2
    exit 2
fi

if [ -z "${MOVRA_WINE_NETNS:-}" ]; then
    if [ "$(id -u)" = 0 ]; then unshare_args=(-n); else unshare_args=(-r -n); fi
    if unshare "${unshare_args[@]}" true 2>/dev/null; then
        exec env MOVRA_WINE_NETNS=1 unshare "${unshare_args[@]}" \
            sh -c 'ip link set lo up && exec bash "$0" "$@"' "$0" "$@"
    fi
    echo "# no network namespace allowed here: 127.0.0.1:19744 must be free"
fi

build=$(cd "$1" && pwd)
repo=$(cd "$(dirname "$0")/../.." && pwd)
launcher_exe="$build/MOVRA-CONTRACTOR-MANAGEMENT.exe"
setup_exe="$build/MOVRA-CONTRACTOR-MANAGEMENT-Setup.exe"
uninstaller_exe="$build/MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe"
programs="$build/wine-test-programs"
for file in "$launcher_exe" "$setup_exe" "$uninstaller_exe" "$programs/movra-test-env.exe" \
            "$programs/powershell.exe" "$programs/msedge.exe" "$programs/movra-test-version.exe"; do
    [ -f "$file" ] || { echo "missing $file: build $build first" >&2; exit 2; }
done

# No Mono or Gecko set-up in the prefix, and no Wine browser that could hand a
# page to the Linux desktop.
export LC_ALL=C.UTF-8 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winebrowser.exe=d" DISPLAY=
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY
work=$(mktemp -d /tmp/movra-wine.XXXXXX)
edge_dir=""
export WINEPREFIX="$work/prefix"

# ---- reporting

failures=0
pass() { echo "ok - $1 [$SECONDS]"; }
fail() { echo "not ok - $1 [$SECONDS]"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
    local description=$1
    shift
    if "$@"; then pass "$description"; else fail "$description"; fi
}

# ---- processes of this prefix

# Linux process ids of this prefix's processes whose command line holds $1.
prefix_pids() {
    local environs=()
    mapfile -t environs < <(grep -lzxF "WINEPREFIX=$WINEPREFIX" /proc/[0-9]*/environ 2>/dev/null)
    [ "${#environs[@]}" -gt 0 ] || return 0
    grep -lzF -- "$1" "${environs[@]/%environ/cmdline}" 2>/dev/null | sed 's#^/proc/##; s#/cmdline$##'
}

# Waits up to $1 seconds until no Launcher of this prefix runs.
launchers_end_within() {
    local tries=$(($1 * 10))
    while [ -n "$(prefix_pids MOVRA-CONTRACTOR-MANAGEMENT.exe)" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Ends every Launcher this run started, by process id.
end_launchers() {
    local pid
    for pid in $(prefix_pids MOVRA-CONTRACTOR-MANAGEMENT.exe); do kill "$pid" 2>/dev/null; done
}

cleanup() {
    [ -n "$edge_dir" ] && touch "$edge_dir/release" 2>/dev/null
    launchers_end_within 10 || end_launchers
    local pid
    for pid in $(jobs -p); do wait "$pid" 2>/dev/null; done
    timeout 30 wineserver -w 2>/dev/null
    for pid in $(prefix_pids ""); do kill "$pid" 2>/dev/null; done
    [ -n "${MOVRA_KEEP_WINE:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# ---- the test machine

win_path() { local p=$1; printf 'Z:%s' "${p//\//\\}"; }  # a Linux path as Wine names it

echo "# creating a Wine prefix in $WINEPREFIX"
# Wine's server stays up 10 seconds after the last process ends, so each
# program starts without bringing the whole prefix up again.
mkdir -p "$WINEPREFIX" && wineserver -p10
if ! wineboot -i >"$work/wineboot.log" 2>&1; then
    echo "wineboot failed:" >&2
    cat "$work/wineboot.log" >&2
    exit 1
fi
drive_c="$WINEPREFIX/drive_c"

# powershell.exe first on PATH; msedge.exe under ProgramFiles, with an empty
# ProgramFiles(x86); a rundll32.exe that ends at once takes the URL handler's
# place, so a Launcher that finds no browser shows in its record.
bin_dir="$work/bin"
handler_dir="$work/handler"
edge_dir="$work/programs/Microsoft/Edge/Application"
mkdir -p "$bin_dir" "$handler_dir" "$edge_dir" "$work/programs-x86"
cp "$programs/powershell.exe" "$bin_dir/"
cp "$programs/msedge.exe" "$edge_dir/"
cp "$programs/msedge.exe" "$handler_dir/rundll32.exe"
touch "$handler_dir/release"
env_exe="$programs/movra-test-env.exe"
search_path="$(win_path "$bin_dir");$(win_path "$handler_dir");C:\\windows\\system32;C:\\windows"
search_path+=";C:\\windows\\system32\\WindowsPowerShell\\v1.0"

# A user of the test machine: folders as Windows makes them.
make_user() {
    local home="$drive_c/users/$1"
    mkdir -p "$home/Desktop" "$home/AppData/Local/Temp" \
             "$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
}

# The command that runs a Windows program as user $1, through the environment
# wrapper, into the array `as_user`. Wine sets ProgramFiles afresh in every
# process from ProgramW6432, so both are set.
#   set_user USER local|no-local PROGRAM
# "no-local" leaves LOCALAPPDATA unset.
set_user() {
    local home="C:\\users\\$1" local_value=""
    [ "$2" = local ] && local_value="$home\\AppData\\Local"
    as_user=(wine "$env_exe" "LOCALAPPDATA=$local_value" "APPDATA=$home\\AppData\\Roaming" "USERPROFILE=$home"
             "TEMP=$home\\AppData\\Local\\Temp" "TMP=$home\\AppData\\Local\\Temp"
             "ProgramW6432=$(win_path "$work/programs")" "ProgramFiles=$(win_path "$work/programs")"
             "ProgramFiles(x86)=$(win_path "$work/programs-x86")"
             "PATH=$search_path" -- "$3")
}

# ---- the stand-ins' records

# Waits up to $2 seconds for the file $1.
wait_for() {
    local tries=$(($2 * 10))
    until [ -e "$1" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# True when record $1 holds exactly the arguments that follow; else shows them.
has_args() {
    local record=$1
    shift
    local -a got=()
    [ -f "$record" ] && mapfile -d '' -t got <"$record"
    local expected=("$@")
    if [ "${#got[@]}" -eq "${#expected[@]}" ]; then
        local i
        for ((i = 0; i < ${#got[@]}; i++)); do [ "${got[$i]}" == "${expected[$i]}" ] || break; done
        [ "$i" -eq "${#got[@]}" ] && return 0
    fi
    echo "#   expected ${#expected[@]} arguments:"; printf '#     [%s]\n' "${expected[@]}"
    echo "#   got ${#got[@]}:"; printf '#     [%s]\n' "${got[@]}"
    return 1
}

records() { ls "$1/calls/"*.args 2>/dev/null | wc -l; }

# Lets every waiting fake browser end, and waits until each has.
release_browsers() {
    touch "$edge_dir/release"
    local record
    for record in "$edge_dir/calls/"*.args; do
        [ -e "$record" ] || continue
        wait_for "${record%.args}.done" 20 || return 1
    done
    rm -f "$edge_dir/release"
}

# ---- the expected command lines

ps_literal() {
    local s=$1
    s=${s//\'/\'\'}; s=${s//‘/‘‘}; s=${s//’/’’}; s=${s//‚/‚‚}; s=${s//‛/‛‛}
    printf "'%s'" "$s"
}

shortcut_name="Movra Building Contractor Management.lnk"
description="Movra Building Contractor Management"

# The shortcut command for: desktop shortcut, Start-menu shortcut, Launcher, install folder.
shortcut_command() {
    local one=() shortcut
    for shortcut in "$1" "$2"; do
        one+=("\$s=\$ws.CreateShortcut($(ps_literal "$shortcut")); \$s.TargetPath=$(ps_literal "$3"); \$s.WorkingDirectory=$(ps_literal "$4"); \$s.Description='$description'; \$s.Save()")
    done
    printf '%s' "\$ws=New-Object -ComObject WScript.Shell; ${one[0]}; ${one[1]}"
}

app_window_args() {
    printf '%s\0' "--app=http://127.0.0.1:19744/" "--window-size=1280,800" "--window-position=80,40" \
        "--user-data-dir=$1" "--no-first-run" "--disable-features=Translate"
}

# ---- the page

serves() {  # serves PATH FILE: the answer to PATH is 200 with FILE's bytes
    local got="$work/answer" status
    status=$(curl -sS --noproxy '*' --max-time 10 -o "$got" -w '%{http_code}' "http://127.0.0.1:19744$1") &&
        [ "$status" = 200 ] || { echo "#   $1 answered ${status:-nothing}"; return 1; }
    cmp -s "$got" "$2" || { echo "#   $1 differs from $2: was the build made from this tree?"; return 1; }
}

# ---- Installer

# One install as user $1 (LOCALAPPDATA: $2, local or no-local); $3 names the case.
# Checks Setup's exit status, PowerShell's five arguments and the shortcuts it
# made, the Launcher written byte for byte, and the Launcher started and serving.
install_as() {
    local user=$1 locality=$2 name=$3
    local home="C:\\users\\$user" linux_home="$drive_c/users/$user"
    local base="$home\\AppData\\Local" linux_base="$linux_home/AppData/Local"
    [ "$locality" = local ] || { base="$base\\Temp"; linux_base="$linux_base/Temp"; }
    local folder="$base\\Vantrel\\ContractorManager"
    local launcher="$folder\\MOVRA-CONTRACTOR-MANAGEMENT.exe"
    local desktop="$home\\Desktop\\$shortcut_name"
    local start_menu="$home\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\$shortcut_name"
    local linux_desktop="$linux_home/Desktop/$shortcut_name"
    local linux_start_menu="$linux_home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$shortcut_name"
    local installed="$linux_base/Vantrel/ContractorManager/MOVRA-CONTRACTOR-MANAGEMENT.exe"
    local ps_record="$bin_dir/calls/$(($(records "$bin_dir") + 1))"
    local edge_record="$edge_dir/calls/$(($(records "$edge_dir") + 1))"

    set_user "$user" "$locality" "$(win_path "$setup_exe")"
    timeout 120 "${as_user[@]}" >>"$work/wine.log" 2>&1
    check "$name: Setup ends with exit status 0" [ $? -eq 0 ]
    check "$name: PowerShell gets the five arguments" has_args "$ps_record.args" \
        -NoProfile -ExecutionPolicy Bypass -Command "$(shortcut_command "$desktop" "$start_menu" "$launcher" "$folder")"
    local saves
    saves=$(printf 'save\t%s\t%s\t%s\t%s\n' "$desktop" "$launcher" "$folder" "$description" \
                                            "$start_menu" "$launcher" "$folder" "$description")
    check "$name: PowerShell reads back every path and saves both shortcuts" \
        [ "$(cat "$ps_record.result" 2>/dev/null)" == "$saves" ]
    check "$name: desktop and Start-menu shortcuts exist" [ -s "$linux_desktop" -a -s "$linux_start_menu" ]
    check "$name: the Launcher is written byte for byte under $base" cmp -s "$launcher_exe" "$installed"
    wait_for "$edge_record.args" 30
    check "$name: the Launcher is started and opens the app window" has_args "$edge_record.args" \
        "--app=http://127.0.0.1:19744/" "--window-size=1280,800" "--window-position=80,40" \
        "--user-data-dir=$base\\Vantrel\\ContractorManager\\BrowserProfile" "--no-first-run" \
        "--disable-features=Translate"
    check "$name: the installed Launcher serves /" serves / "$repo/web/index.html"
}

echo "# Installer"
user1="রহিম O'Brien"
user2="করিম ‘O’Brien‚‛"
make_user "$user1"
make_user "$user2"
u1_installed="$drive_c/users/$user1/AppData/Local/Vantrel/ContractorManager/MOVRA-CONTRACTOR-MANAGEMENT.exe"
u1_desktop="$drive_c/users/$user1/Desktop/$shortcut_name"
u1_start_menu="$drive_c/users/$user1/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$shortcut_name"

install_as "$user1" local "Bengali letters and an apostrophe"

# While the installed Launcher runs, its file cannot be written: Setup ends
# without touching the shortcuts or starting anything.
ps_count=$(records "$bin_dir")
edge_count=$(records "$edge_dir")
set_user "$user1" local "$(win_path "$setup_exe")"
timeout 120 "${as_user[@]}" >>"$work/wine.log" 2>&1
check "install over a running Launcher: exit status 0" [ $? -eq 0 ]
sleep 2
check "install over a running Launcher: no PowerShell, no second Launcher" \
    [ "$(records "$bin_dir")" -eq "$ps_count" -a "$(records "$edge_dir")" -eq "$edge_count" ]
check "install over a running Launcher: the running Launcher keeps serving" serves / "$repo/web/index.html"

touch "$edge_dir/release"
check "installed Launcher ends when its browser ends" launchers_end_within 20
end_launchers
release_browsers

# A second run writes everything again.
printf 'not a launcher' >"$u1_installed"
rm -f "$u1_desktop" "$u1_start_menu"
install_as "$user1" local "second run"
touch "$edge_dir/release"
launchers_end_within 20 || { fail "second run: Launcher ends when its browser ends"; end_launchers; }
release_browsers

install_as "$user2" no-local "typographic quotes, LOCALAPPDATA unset"
touch "$edge_dir/release"
launchers_end_within 20 || { fail "LOCALAPPDATA unset: Launcher ends when its browser ends"; end_launchers; }
release_browsers

# ---- Launcher

echo "# Launcher"
profile1="C:\\users\\$user1\\AppData\\Local\\Vantrel\\ContractorManager\\BrowserProfile"
expected_window=()
mapfile -d '' -t expected_window < <(app_window_args "$profile1")

# Starts a Launcher in the background as user 1; its wrapper's job id in $!.
start_launcher() {
    set_user "$user1" local "$(win_path "$launcher_exe")"
    "${as_user[@]}" >>"$work/wine.log" 2>&1 &
}

# Waits up to $2 seconds for the background job $1 to end; true with its status 0.
job_ends_within() {
    local tries=$(($2 * 10))
    while kill -0 "$1" 2>/dev/null; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
    wait "$1"
}

edge_record="$edge_dir/calls/$(($(records "$edge_dir") + 1))"
start_launcher
first=$!
wait_for "$edge_record.args" 30
check "first Launcher: msedge.exe found through ProgramFiles gets the six arguments" \
    has_args "$edge_record.args" "${expected_window[@]}"
check "first Launcher: the browser profile folder exists" \
    [ -d "$drive_c/users/$user1/AppData/Local/Vantrel/ContractorManager/BrowserProfile" ]
check "first Launcher serves / as index.html" serves / "$repo/web/index.html"
check "first Launcher serves /js/main.js" serves /js/main.js "$repo/web/js/main.js"

# A kept-alive connection that has been answered stays open until the Launcher closes.
held_open() {
    exec 3<>/dev/tcp/127.0.0.1/19744 || return 1
    printf 'GET /config.js HTTP/1.1\r\nHost: 127.0.0.1:19744\r\n\r\n' >&3
    local status_line
    read -r -t 10 status_line <&3 && [[ "$status_line" == "HTTP/1.1 200"* ]]
}
check "first Launcher answers on a kept-alive connection" held_open

edge_record="$edge_dir/calls/$(($(records "$edge_dir") + 1))"
start_launcher
second=$!
check "second Launcher ends at once with exit status 0" job_ends_within "$second" 15
wait_for "$edge_record.args" 30
check "second Launcher opens another app window with the six arguments" \
    has_args "$edge_record.args" "${expected_window[@]}"
check "first Launcher still serves after the second start" serves / "$repo/web/index.html"
check "first Launcher still runs" kill -0 "$first"

touch "$edge_dir/release"
check "first Launcher ends when its browser ends" job_ends_within "$first" 20
exec 3<&- 3>&-
check "fake browsers have ended" release_browsers
launchers_end_within 10 || end_launchers

# Started again at once, after a run that served and closed connections, the
# Launcher must listen again rather than take the second-start path.
edge_record="$edge_dir/calls/$(($(records "$edge_dir") + 1))"
start_launcher
restarted=$!
wait_for "$edge_record.args" 30
check "quick restart: the app window opens" has_args "$edge_record.args" "${expected_window[@]}"
check "quick restart: the Launcher serves / again" serves / "$repo/web/index.html"
check "quick restart: the Launcher serves /js/main.js again" serves /js/main.js "$repo/web/js/main.js"
check "quick restart: the Launcher is the one serving (still runs)" kill -0 "$restarted"
touch "$edge_dir/release"
check "quick restart: the Launcher ends when its browser ends" job_ends_within "$restarted" 20
release_browsers
launchers_end_within 10 || end_launchers


# ---- Local store

# The data folder under Documents as Windows names it, pictures and a daily
# backup written and read back through the Launcher, and the fallback under
# LOCALAPPDATA when Documents cannot hold the folder.
local_store_checks() {
    local user=$1 name=$2 expected_folder=$3 linux_folder=$4 fallback=$5
    local origin="http://127.0.0.1:19744" answer="$work/store-answer" status
    local edge_record="$edge_dir/calls/$(($(records "$edge_dir") + 1))"
    mkdir -p "$drive_c/users/$user/Documents"
    wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' /v Personal \
        /t REG_EXPAND_SZ /d "C:\\users\\$user\\Documents" /f >>"$work/wine.log" 2>&1
    set_user "$user" local "$(win_path "$launcher_exe")"
    "${as_user[@]}" >>"$work/wine.log" 2>&1 &
    local launcher=$!
    wait_for "$edge_record.args" 30

    store_curl() {  # store_curl ARGS...: the status, the body in $answer
        curl -sS --noproxy '*' --max-time 20 -o "$answer" -w '%{http_code}' "$@"
    }
    local folder_json=${expected_folder//\\/\\\\}
    status=$(store_curl http://127.0.0.1:19744/local/status)
    check "$name: /local/status names the data folder" \
        grep -qF "{\"store\":true,\"folder\":\"$folder_json\",\"fallback\":$fallback," "$answer"
    grep -qF "\"fallback\":$fallback," "$answer" || { echo "#   status answered ${status:-nothing}:"; sed 's/^/#     /' "$answer"; echo; }

    local picture="$work/picture.jpg"
    head -c 3000000 /dev/urandom >"$picture"
    local hash
    hash=$(sha256sum "$picture" | cut -d' ' -f1)
    status=$(store_curl -X PUT -H "Origin: $origin" -H "X-Movra-Local: 1" --data-binary "@$picture" \
        "http://127.0.0.1:19744/local/pictures/$hash.jpg")
    check "$name: a 3 MB picture is stored (201)" [ "$status" = 201 ]
    check "$name: the picture lies in Pictures byte for byte" cmp -s "$picture" "$linux_folder/Pictures/$hash.jpg"
    check "$name: the picture is read back" serves "/local/pictures/$hash.jpg" "$picture"
    status=$(store_curl -X PUT -H "Origin: http://localhost:19744" -H "X-Movra-Local: 1" --data-binary "@$picture" \
        "http://127.0.0.1:19744/local/pictures/$hash.jpg")
    check "$name: a write from another origin is refused (403)" [ "$status" = 403 ]

    local backup="$work/backup.json" before today
    printf '{"projects":[{"id":"p1","name":"%s"}],"settings":{}}' "$user" >"$backup"
    before=$(date +%F)
    status=$(store_curl -X PUT -H "Origin: $origin" -H "X-Movra-Local: 1" --data-binary "@$backup" \
        http://127.0.0.1:19744/local/backups/auto)
    today=$(sed -n 's/^{"name":"auto-\([0-9-]*\)\.json".*/\1/p' "$answer")
    check "$name: the daily backup is written (201) under today's local date" \
        [ "$status" = 201 -a \( "$today" = "$before" -o "$today" = "$(date +%F)" \) ]
    check "$name: Backups holds auto-$today.json byte for byte" cmp -s "$backup" "$linux_folder/Backups/auto-$today.json"
    status=$(store_curl http://127.0.0.1:19744/local/backups/)
    check "$name: the backup list names it" grep -qE "^\[\{\"name\":\"auto-$today.json\",\"size\":$(stat -c %s "$backup"),\"modified\":\"[0-9-]{10}T[0-9:]{8}Z\"\}\]$" "$answer"
    check "$name: the backup is read back" serves "/local/backups/auto-$today.json" "$backup"
    check "$name: nothing else is left in the data folder" \
        [ "$(cd "$linux_folder" && find . | sort | tr '\n' ' ')" = ". ./Backups ./Backups/auto-$today.json ./Pictures ./Pictures/$hash.jpg " ]

    touch "$edge_dir/release"
    check "$name: the Launcher ends when its browser ends" job_ends_within "$launcher" 20
    release_browsers
    launchers_end_within 10 || end_launchers
}

echo "# Local store"
# Wine names C:\users\<Linux user>\Documents, a link to the Linux home, as
# every user's Documents folder whatever USERPROFILE says: that link becomes a
# real folder, and each test user's Documents is set in the registry, as a
# redirected Documents folder is on Windows.
wine_documents="$drive_c/users/$(id -un)/Documents"
[ -L "$wine_documents" ] && rm -f "$wine_documents" && mkdir -p "$wine_documents"
local_store_checks "$user1" "data folder under Documents" \
    "C:\\users\\$user1\\Documents\\Movra Contractor" "$drive_c/users/$user1/Documents/Movra Contractor" false
# A file where the data folder would be: the folder cannot be made there.
mkdir -p "$drive_c/users/$user2/Documents"
printf 'not a folder' >"$drive_c/users/$user2/Documents/Movra Contractor"
local_store_checks "$user2" "Documents unusable" \
    "C:\\users\\$user2\\AppData\\Local\\Vantrel\\ContractorManager\\Movra Contractor" \
    "$drive_c/users/$user2/AppData/Local/Vantrel/ContractorManager/Movra Contractor" true

check "no Launcher fell back to the URL handler" [ "$(records "$handler_dir")" -eq 0 ]

# ---- Windows resources

# The version the web footer shows, which every program must carry.
footer_version=$(grep -o 'footerline.*v[0-9][0-9.]*' "$repo/web/index.html" | grep -o '[0-9][0-9.]*$')
product="Movra Building Contractor Management"

# True when the icon group of program $1 is the icon made from icon.svg:
# sizes 16 to 256, the 256-pixel image stored as PNG.
carries_icon() {
    local ico="$work/icon.ico"
    rm -f "$ico"
    wrestool -x --type=14 -o "$ico" "$1" 2>/dev/null && [ -s "$ico" ] || { echo "#   no icon group"; return 1; }
    local sizes
    sizes=$(icotool -l "$ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | tr '\n' ' ')
    [ "$sizes" = "16x16 20x20 24x24 32x32 48x48 64x64 128x128 256x256 " ] || { echo "#   sizes: $sizes"; return 1; }
    # The 256-pixel image (width byte 0 in its directory entry) starts with the PNG signature.
    local count entry offset
    count=$(od -An -tu2 -j4 -N2 "$ico" | tr -d ' ')
    for ((entry = 0; entry < count; entry++)); do
        [ "$(od -An -tu1 -j$((6 + entry * 16)) -N1 "$ico" | tr -d ' ')" = 0 ] || continue
        offset=$(od -An -tu4 -j$((6 + entry * 16 + 12)) -N4 "$ico" | tr -d ' ')
        [ "$(od -An -tx1 -j"$offset" -N8 "$ico" | tr -d ' ')" = 89504e470d0a1a0a ] && return 0
    done
    echo "#   the 256-pixel image is not PNG"
    return 1
}

# True when Windows reads program $1's version details as expected:
# file description $2, original file name $3.
carries_version() {
    local got="$work/version.txt" expected
    rm -f "$got"
    wine "$programs/movra-test-version.exe" "$(win_path "$1")" "$(win_path "$got")" >>"$work/wine.log" 2>&1
    expected=$(printf '%s\t%s\n' fixed "$footer_version.0	$footer_version.0" CompanyName Vantrel \
        FileDescription "$2" FileVersion "$footer_version" InternalName "${3%.exe}" OriginalFilename "$3" \
        ProductName "$product" ProductVersion "$footer_version" icons 1)
    [ "$(cat "$got" 2>/dev/null)" == "$expected" ] && return 0
    echo "#   expected:"; sed 's/^/#     /' <<<"$expected"
    echo "#   got:"; sed 's/^/#     /' "$got" 2>/dev/null
    return 1
}

# True when program $1's manifest asks for no elevation and names Windows 7 to 11.
asks_no_elevation() {
    local manifest
    manifest=$(wrestool -x --raw --type=24 "$1" 2>/dev/null)
    grep -q 'requestedExecutionLevel level="asInvoker"' <<<"$manifest" || { echo "#   no asInvoker"; return 1; }
    local os
    for os in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
              1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
        grep -q "supportedOS Id=\"{$os}\"" <<<"$manifest" || { echo "#   $os missing"; return 1; }
    done
}

resource_checks() {
    echo "# Windows resources"
    check "the web footer shows a version" [ -n "$footer_version" ]
    local program description
    for program in "$launcher_exe" "$setup_exe" "$uninstaller_exe"; do
        local name=${program##*/}
        case $name in
            *-Setup.exe) description="$product Setup" ;;
            *-Uninstall.exe) description="$product Uninstaller" ;;
            *) description=$product ;;
        esac
        check "$name carries the app icon (16 to 256 pixels, 256 as PNG)" carries_icon "$program"
        check "$name carries its version details ($footer_version)" carries_version "$program" "$description" "$name"
    done
    check "Setup's manifest asks for no elevation and names Windows 7 to 11" asks_no_elevation "$setup_exe"
    check "the uninstaller's manifest asks for no elevation" asks_no_elevation "$uninstaller_exe"
}

# ---- Uninstall entry and uninstaller

uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Vantrel.ContractorManager'

# The uninstall entry's values as "name=value" lines, read back with reg export;
# nothing when there is no entry.
entry_values() {
    local exported="$work/entry.reg"
    rm -f "$exported"
    wine reg export "$uninstall_key" "$(win_path "$exported")" /y >>"$work/wine.log" 2>&1 || return 0
    iconv -f UTF-16 -t UTF-8 "$exported" | tr -d '\r' | grep '^"' |
        sed -E 's/^"([^"]*)"=/\1=/; s/=dword:0*([0-9a-f])/=dword:\1/; s/="(.*)"$/=\1/; s/\\(.)/\1/g' | sort
}

# The values Setup writes for an install folder $1.
expected_entry() {
    local folder=$1 uninstaller="$1\\MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe"
    local bytes=$(($(stat -c %s "$launcher_exe") + $(stat -c %s "$uninstaller_exe")))
    printf '%s\n' "DisplayIcon=$folder\\MOVRA-CONTRACTOR-MANAGEMENT.exe,0" "DisplayName=$product" \
        "DisplayVersion=$footer_version" "EstimatedSize=dword:$(printf '%x' $(((bytes + 1023) / 1024)))" \
        "InstallLocation=$folder" "NoModify=dword:1" "NoRepair=dword:1" "Publisher=Vantrel" \
        "QuietUninstallString=\"$uninstaller\" /quiet" "UninstallString=\"$uninstaller\"" | sort
}

entry_is() {  # entry_is FOLDER: the entry holds exactly the values Setup writes for FOLDER
    local got expected
    got=$(entry_values)
    expected=$(expected_entry "$1")
    [ "$got" == "$expected" ] && return 0
    echo "#   expected:"; sed 's/^/#     /' <<<"$expected"
    echo "#   got:"; sed 's/^/#     /' <<<"$got"
    return 1
}

# Runs the entry's command $1 (UninstallString or QuietUninstallString) as
# user $2, split the way Windows splits it; its exit status in $uninstall_status.
run_uninstall_command() {
    local command
    command=$(entry_values | sed -n "s/^$1=//p")
    local program=${command#\"}
    local rest=${program#*\"}
    program=${program%%\"*}
    rest=${rest# }
    set_user "$2" local "$program"
    [ -n "$rest" ] && as_user+=("$rest")
    timeout 60 "${as_user[@]}" >>"$work/wine.log" 2>&1
    uninstall_status=$?
}

gone_within() {  # gone_within SECONDS PATH: waits for PATH to disappear
    local tries=$(($1 * 10))
    while [ -e "$2" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

uninstall_checks() {
    echo "# Uninstall entry and uninstaller"
    local user=$user1 home="$drive_c/users/$user1"
    local folder="C:\\users\\$user1\\AppData\\Local\\Vantrel\\ContractorManager"
    local linux_folder="$home/AppData/Local/Vantrel/ContractorManager"
    local uninstaller="$linux_folder/MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe"
    local data="$home/Documents/Movra Contractor"
    mkdir -p "$data/Backups" && printf '{"projects":[]}' >"$data/Backups/kept.json"

    install_as "$user" local "install with an entry"
    check "install: the uninstaller is written beside the Launcher byte for byte" cmp -s "$uninstaller_exe" "$uninstaller"
    check "install: the uninstall entry holds the expected values" entry_is "$folder"
    entry_values | sed 's/^/#   /'

    run_uninstall_command UninstallString "$user"
    check "uninstall while the app runs: exit status 1" [ "$uninstall_status" -eq 1 ]
    check "uninstall while the app runs: nothing removed" \
        [ -f "$u1_installed" -a -f "$uninstaller" -a -s "$u1_desktop" -a -s "$u1_start_menu" ]
    check "uninstall while the app runs: the entry stays" entry_is "$folder"
    check "uninstall while the app runs: the app keeps serving" serves / "$repo/web/index.html"
    touch "$edge_dir/release"
    launchers_end_within 20 || { fail "Launcher ends when its browser ends"; end_launchers; }
    release_browsers

    run_uninstall_command UninstallString "$user"
    check "uninstall: exit status 0" [ "$uninstall_status" -eq 0 ]
    check "uninstall: the Launcher is removed" [ ! -e "$u1_installed" ]
    check "uninstall: both shortcuts are removed" [ ! -e "$u1_desktop" -a ! -e "$u1_start_menu" ]
    check "uninstall: the entry is removed" [ -z "$(entry_values)" ]
    check "uninstall: the uninstaller removes itself once it has ended" gone_within 20 "$uninstaller"
    check "uninstall: the browser profile stays" [ -d "$linux_folder/BrowserProfile" ]
    check "uninstall: the data folder stays" [ -s "$data/Backups/kept.json" ]
    check "uninstall: the install folder stays, holding only the profile" \
        [ "$(ls -A "$linux_folder")" = BrowserProfile ]
    check "uninstall: the uninstaller's own removal was handed to a copy in the temporary folder" \
        cmp -s "$uninstaller_exe" "$(ls "$home/AppData/Local/Temp/"movra-uninstall-*.exe 2>/dev/null | head -1)"
    local tries=100
    while [ -n "$(prefix_pids movra-uninstall-)" ] && [ "$tries" -gt 0 ]; do tries=$((tries - 1)); sleep 0.1; done
    check "uninstall: the copy has ended" [ -z "$(prefix_pids movra-uninstall-)" ]

    install_as "$user" local "reinstall after uninstalling"
    check "reinstall: the uninstall entry is back" entry_is "$folder"
    touch "$edge_dir/release"
    launchers_end_within 20 || { fail "reinstall: Launcher ends when its browser ends"; end_launchers; }
    release_browsers

    run_uninstall_command QuietUninstallString "$user"
    check "quiet uninstall: exit status 0" [ "$uninstall_status" -eq 0 ]
    check "quiet uninstall: Launcher, shortcuts and entry are removed" \
        [ ! -e "$u1_installed" -a ! -e "$u1_desktop" -a ! -e "$u1_start_menu" -a -z "$(entry_values)" ]
    check "quiet uninstall: the uninstaller removes itself" gone_within 20 "$uninstaller"
    check "quiet uninstall: profile and data stay" [ -d "$linux_folder/BrowserProfile" -a -s "$data/Backups/kept.json" ]

    # The second user's installation (typographic quotes, under the temporary
    # folder), whose entry a later install replaced: its uninstaller still works.
    local home2="$drive_c/users/$user2" base2="C:\\users\\$user2\\AppData\\Local\\Temp\\Vantrel\\ContractorManager"
    local folder2="$home2/AppData/Local/Temp/Vantrel/ContractorManager"
    set_user "$user2" no-local "$base2\\MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe"
    timeout 60 "${as_user[@]}" /quiet >>"$work/wine.log" 2>&1
    check "typographic quotes: quiet uninstall ends with exit status 0" [ $? -eq 0 ]
    check "typographic quotes: Launcher and shortcuts are removed" \
        [ ! -e "$folder2/MOVRA-CONTRACTOR-MANAGEMENT.exe" -a ! -e "$home2/Desktop/$shortcut_name" \
          -a ! -e "$home2/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/$shortcut_name" ]
    check "typographic quotes: the uninstaller removes itself" \
        gone_within 20 "$folder2/MOVRA-CONTRACTOR-MANAGEMENT-Uninstall.exe"
    check "typographic quotes: the browser profile stays" [ -d "$folder2/BrowserProfile" ]
}

resource_checks
uninstall_checks


if [ "$failures" -ne 0 ]; then
    echo "# $failures Wine check(s) failed; Wine output:"
    sed 's/^/#   /' "$work/wine.log" | tail -40
    exit 1
fi
echo "# every Wine check passed"
