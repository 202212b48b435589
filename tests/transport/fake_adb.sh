#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026-2027 The Chroma Meter developers
# Stands in for the debug bridge program in the phone transport's tests:
#   sh fake_adb.sh shell LOG MODE
# Behaves like "adb shell" on a phone whose i2c tools answer: every line read
# is written to LOG and echoed back, as the phone's shell echoes its input;
# i2cget answers 0x3f for a byte and 0xabcd for a word. MODE changes that:
#   phone            as above
#   noisy            extra shell chatter before each echo and i2c lines before answers
#   garbled          answers that are not hexadecimal numbers of the right form
#   no-phone         prints the bridge's error and ends, as with no phone attached
#   dies             ends at once without a word
#   silent           reads and logs, never answers
#   mute-on-command  answers the set-up, then stays silent from the first i2c command
#   dies-on-command  answers the set-up, then ends at the first i2c command
#   chatty-on-command  answers the set-up, then prints other lines without end
#                    from the first i2c command, never its echo
log=$2
mode=$3

case "$mode" in
  no-phone) echo "error: no devices/emulators found"; exit 1 ;;
  dies) exit 0 ;;
esac

muted=no
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  case "$line" in
    ./data/i2c*)
      [ "$mode" = dies-on-command ] && exit 3
      if [ "$mode" = chatty-on-command ]; then
        while :; do echo "<6>[ 4711.0815] healthd: battery l=88 v=4123 t=31.0"; done
      fi
      [ "$mode" = mute-on-command ] && muted=yes ;;
  esac
  [ "$mode" = silent ] && continue
  [ "$muted" = yes ] && continue
  [ "$mode" = noisy ] && echo "shell@phone:/ $ WARNING: linker: unused DT entry"
  printf '%s\n' "$line"
  case "$line" in
    exit) exit 0 ;;
    "./data/i2cget -y 4 0x44 "*" b")
      if [ "$mode" = noisy ]; then echo "i2cget: reading bus 4"; echo "  i2c-4 busy, retrying"; fi
      if [ "$mode" = garbled ]; then echo "0xzz"; else echo "0x3f"; fi ;;
    "./data/i2cget -y 4 0x44 "*" w")
      if [ "$mode" = garbled ]; then echo "Error: Read failed"; else echo "0xabcd"; fi ;;
  esac
done
