#!/usr/bin/env bash
# Runs the built player in a virtual X display on level 1 and on a 15-container level on a 9:16
# phone, a tall 9:19.5 phone, a 3:4 tablet and a landscape window, once per ball skin, and
# through the first level's moves (a played move, a finished container, the win), saves a
# screenshot and a state snapshot of each under build/screenshots/ and checks every board
# screenshot with shotcheck (not blank; each ball's screen point shows its colour).
# Then, once per language the game ships, it plays level 1 to its win with the player's system
# language set and takes the main screen, the result screen and the skin screen; each is checked
# not to be blank and, through its snapshot, to show no raw text key and no character that no
# font draws (textfit --snapshot).
# Builds nothing: it needs build/ballsort, build/tools/shotcheck/shotcheck and
# build/tools/textfit/textfit (BALLSORT_BUILD names another build folder). Exits non-zero when
# a run or a check fails.
#
# Every ball on the board wears the current ball skin, so the skins are covered by one run per
# skin with "CurSkinForball" seeded, all on level 200: fifteen containers and all fourteen
# colours, so each skin is checked in every colour.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BALLSORT_BUILD:-build}
player=$build/ballsort
shotcheck=$build/tools/shotcheck/shotcheck
textfit=$build/tools/textfit/textfit
out=$build/screenshots
for tool in "$player" "$shotcheck" "$textfit"; do
  if [ ! -x "$tool" ]; then
    echo "screenshots: $tool is missing; build first" >&2
    exit 2
  fi
done
rm -rf "$out"
mkdir -p "$out"
# The phone answers its permission dialog by itself, as nobody taps it here.
echo '{"permissions": {"answer": "allow"}}' >"$out/phone.json"

# The taps of the first level's solution, containers numbered from 0; "moves N" plays the first N.
solution=(0 2 0 2 1 0 1 2 1 0 1 2)
moves() {
  local i
  for ((i = 0; i < $1; i++)); do
    printf '{"tap": "_Balls/BallContainerControl_%d"}\n{"wait": 0.5}\n' "${solution[$i]}"
  done
}

# name level ball-skin window taps check: two taps play a move, a third lifts the next ball;
# "check" runs shotcheck, "look" only keeps the shot (the win's burst and banner cover the balls
# on purpose).
cases=("level1 1 1 540x960 0 check" "level200 200 1 540x960 0 check"
  "level1_tall 1 1 540x1170 0 check" "level200_tall 200 1 540x1170 0 check"
  "level1_tablet 1 1 768x1024 0 check" "level200_tablet 200 1 768x1024 0 check"
  "level200_landscape 200 1 960x540 0 check"
  "level1_move 1 1 540x960 2 check" "level1_lift 1 1 540x960 3 look" "level1_finished 1 1 540x960 10 check" "level1_win 1 1 540x960 12 look")
for skin in $(seq 1 12); do
  cases+=("$(printf 'skin%02d 200 %d 540x960 0 check' "$skin" "$skin")")
done

failed=0
for entry in "${cases[@]}"; do
  read -r name level skin window taps check <<<"$entry"
  data=$out/data/$name
  mkdir -p "$data"
  # Tutorial step 12 is past the last tutorial press, so level 1 opens without the tutorial; the
  # consent was given on an earlier start.
  sqlite3 "$data/prefs.sqlite3" "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);
    INSERT OR REPLACE INTO prefs VALUES ('curLevel', $level), ('CurFtueStep', 12), ('CurSkinForball', $skin),
    ('GamePolicyAgreed', 1);"
  {
    printf '{"wait_for": "_Balls/BallInfoControl", "timeout": 30}\n{"wait": 1.0}\n'
    moves "$taps"
    # The win shot is taken inside the win sequence, at its celebration.
    if [ "$taps" -eq 12 ]; then printf '{"wait": 0.4}\n'; elif [ "$taps" -gt 0 ]; then printf '{"wait": 1.0}\n'; fi
    printf '{"dump": "%s"}\n{"screenshot": "%s"}\n{"quit": true}\n' "$out/$name.json" "$out/$name.png"
  } >"$out/$name.jsonl"
  if ! SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1280x1400x24" \
      "$player" --window "$window" --data-dir "$data" --device "$out/phone.json" --script "$out/$name.jsonl" \
      --log "$out/$name.log" \
      >"$out/$name.out" 2>&1; then
    echo "screenshots: $name: the player failed (see $out/$name.out and $out/$name.log)" >&2
    tail -n 5 "$out/$name.out" >&2 || true
    failed=1
    continue
  fi
  if [ "$check" = check ] && ! "$shotcheck" "$out/$name.json" "$out/$name.png"; then
    echo "screenshots: $name: the screenshot check failed" >&2
    failed=1
  fi
done
# One run per language: main screen, result screen of level 1, skin screen.
languages=(English ChineseSimplified ChineseTraditional Japanese Korean Russian French Italian German Spanish
  Portuguese)
shots=0
for language in "${languages[@]}"; do
  name=lang-$language
  data=$out/data/$name
  mkdir -p "$data"
  sqlite3 "$data/prefs.sqlite3" "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);
    INSERT OR REPLACE INTO prefs VALUES ('curLevel', 1), ('CurFtueStep', 12), ('GamePolicyAgreed', 1);"
  {
    echo '{"wait_for": "_Balls/BallInfoControl", "timeout": 30}'
    echo '{"wait": 1.0}'
    echo "{\"dump\": \"$out/$name-main.json\"}"
    echo "{\"screenshot\": \"$out/$name-main.png\"}"
    # Level 1 solved: containers 1 to 3 from the left.
    for container in 1 3 1 3 2 1 2 3 2 1 2 3; do
      echo "{\"tap\": \"_Balls/BallContainerControl_$((container - 1))\"}"
      echo '{"wait": 0.5}'
    done
    echo '{"wait_for": "GameResultPopup", "timeout": 15}'
    # The screen takes input once its opening and progress fill are over.
    echo '{"wait": 3.5}'
    echo "{\"dump\": \"$out/$name-result.json\"}"
    echo "{\"screenshot\": \"$out/$name-result.png\"}"
    echo '{"tap": "GrayBgBtn"}'
    echo '{"wait_gone": "GameResultPopup", "timeout": 10}'
    echo '{"wait": 1.0}'
    echo '{"tap": "UnlockBallBtn"}'
    echo '{"wait_for": "GameUnlockPopup", "timeout": 10}'
    echo '{"wait": 1.5}'
    echo "{\"dump\": \"$out/$name-skin.json\"}"
    echo "{\"screenshot\": \"$out/$name-skin.png\"}"
    echo '{"quit": true}'
  } >"$out/$name.jsonl"
  if ! SDL_AUDIODRIVER=dummy timeout 180 xvfb-run -a -s "-screen 0 1280x1400x24" \
      "$player" --window 540x960 --data-dir "$data" --device "$out/phone.json" --system-language "$language" \
      --script "$out/$name.jsonl" \
      --log "$out/$name.log" >"$out/$name.out" 2>&1; then
    echo "screenshots: $name: the player failed (see $out/$name.out and $out/$name.log)" >&2
    tail -n 5 "$out/$name.out" >&2 || true
    failed=1
    continue
  fi
  for screen in main result skin; do
    shots=$((shots + 1))
    # Popups dim the board, so only the main screen's balls are held to their colours.
    balls=(--no-balls)
    [ "$screen" = main ] && balls=()
    if ! "$shotcheck" "${balls[@]}" "$out/$name-$screen.json" "$out/$name-$screen.png" >"$out/$name-$screen.check" 2>&1; then
      cat "$out/$name-$screen.check" >&2
      echo "screenshots: $name-$screen: the screenshot check failed" >&2
      failed=1
    fi
    if ! "$textfit" --snapshot "$out/$name-$screen.json" --language "$language"; then
      echo "screenshots: $name-$screen: the text check failed" >&2
      failed=1
    fi
  done
done

if [ "$failed" -ne 0 ]; then
  echo "screenshots: FAILED" >&2
  exit 1
fi
echo "screenshots: all $((${#cases[@]} + shots)) screenshots passed ($out)"
