#!/bin/sh
# The inside of screenshots.sh: runs in the Wine session on the virtual
# screen. Usage: screenshots-session.sh REPO_ROOT
set -eu
root=$1
out="$root/docs/screenshots"
drive="wine $root/build/win/tests/pellaro_drive.exe"
run="HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"
startup="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/StartUp"

# Every program of the prefix runs in one virtual desktop: windows get
# their frames and captions, and the driver sees the same windows.
wine reg add "HKCU\\Software\\Wine\\Explorer" /v Desktop /d Default /f >/dev/null 2>&1
wine reg add "HKCU\\Software\\Wine\\Explorer\\Desktops" /v Default /d 1024x768 /f >/dev/null 2>&1

# A few entries to show.
wine reg add "$run" /v "Cloud Sync" /d "\"C:\\Program Files\\Cloud Sync\\sync.exe\" /background" /f >/dev/null 2>&1
wine reg add "$run" /v "Audio Helper" /d "C:\\Windows\\audiohelper.exe" /f >/dev/null 2>&1
wine reg add "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run" /reg:64 /v "Printer Monitor" /d "C:\\Drivers\\printmon.exe -q" /f >/dev/null 2>&1
mkdir -p "$startup"
printf '@echo off\r\n' > "$startup/Notes reminder.bat"

# A copy of its own with a settings.ini, so the first run asks nothing.
app="$WINEPREFIX/drive_c/Pellaro"
mkdir -p "$app"
cp "$root/build/win/src/Pellaro.exe" "$app/"
printf '[Settings]\r\nPortable=Yes\r\n' > "$app/settings.ini"

wine 'C:\Pellaro\Pellaro.exe' </dev/null >/dev/null 2>&1 &
$drive wait "Pellaro v" 30000 >/dev/null
sleep 3

shot() {  # caption prefix, file name
  geometry=$($drive rect "$1" | tr -d '\r')
  import -window root -crop "$geometry" +repage "$out/$2"
}

shot "Pellaro v" main-window.png

$drive command "Pellaro v" 1008   # Options > Settings
$drive wait "Settings" 10000 >/dev/null; sleep 1
shot "Settings" settings-dialog.png
$drive close "Settings"; sleep 1

$drive command "Pellaro v" 1002   # Lists > White list
$drive wait "White List Editor" 10000 >/dev/null; sleep 1
shot "White List Editor" list-editor.png
$drive close "White List Editor"; sleep 1

$drive command "Pellaro v" 1013   # ? > About
$drive wait "About Pellaro" 10000 >/dev/null; sleep 1
shot "About Pellaro" about-dialog.png
$drive close "About Pellaro"; sleep 1

# A program adds itself to the Run key: the warning comes.
wine reg add "$run" /v "Toolbar Updater" /d "C:\\Users\\Public\\tbupdate.exe --silent" /f >/dev/null 2>&1
$drive wait "New entry detected" 10000 >/dev/null; sleep 1
shot "New entry detected" warning-dialog.png
$drive click "New entry detected" "Remove"; sleep 1

# Two more removals, then the journal that can take them back.
wine reg add "$run" /v "Coupon Finder" /d "C:\\ProgramData\\cf\\cf.exe /tray" /f >/dev/null 2>&1
$drive wait "New entry detected" 10000 >/dev/null; sleep 1
$drive click "New entry detected" "Add to Blacklist"; sleep 1
$drive command "Pellaro v" 1016   # Lists > Removed Entries
$drive wait "Removed Entries" 10000 >/dev/null; sleep 1
shot "Removed Entries" removed-entries.png
$drive close "Removed Entries"; sleep 1

$drive close "Pellaro v"
sleep 2
