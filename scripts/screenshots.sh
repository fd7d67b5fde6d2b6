#!/usr/bin/env bash
# Runs the built player in a virtual X display on level 1, on a 15-container level and once per
# ball skin, saves a screenshot and a state snapshot of each under build/screenshots/ and checks
# every screenshot with shotcheck (not blank; each ball's screen point shows its colour).
# Builds nothing: it needs build/ballsort and build/tools/shotcheck/shotcheck (BALLSORT_BUILD
# names another build folder). Exits non-zero when a run or a check fails.
#
# Every ball on the board wears the current ball skin, so the skins are covered by one run per
# skin with "CurSkinForball" seeded, all on level 200: fifteen containers and all fourteen
# colours, so each skin is checked in every colour.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BALLSORT_BUILD:-build}
player=$build/ballsort
shotcheck=$build/tools/shotcheck/shotcheck
out=$build/screenshots
for tool in "$player" "$shotcheck"; do
  if [ ! -x "$tool" ]; then
    echo "screenshots: $tool is missing; build first" >&2
    exit 2
  fi
done
rm -rf "$out"
mkdir -p "$out"
# The phone answers its permission dialog by itself, as nobody taps it here.
echo '{"permissions": {"answer": "allow"}}' >"$out/phone.json"

# name level ball-skin
cases=("level1 1 1" "level200 200 1")
for skin in $(seq 1 12); do
  cases+=("$(printf 'skin%02d 200 %d' "$skin" "$skin")")
done

failed=0
for entry in "${cases[@]}"; do
  read -r name level skin <<<"$entry"
  data=$out/data/$name
  mkdir -p "$data"
  # Tutorial step 12 is past the last tutorial press, so level 1 opens without the tutorial; the
  # consent was given on an earlier start.
  sqlite3 "$data/prefs.sqlite3" "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value);
    INSERT OR REPLACE INTO prefs VALUES ('curLevel', $level), ('CurFtueStep', 12), ('CurSkinForball', $skin),
    ('GamePolicyAgreed', 1);"
  cat >"$out/$name.jsonl" <<JSON
{"wait_for": "_Balls/BallInfoControl", "timeout": 30}
{"wait": 1.0}
{"dump": "$out/$name.json"}
{"screenshot": "$out/$name.png"}
{"quit": true}
JSON
  if ! SDL_AUDIODRIVER=dummy timeout 120 xvfb-run -a -s "-screen 0 1280x1400x24" \
      "$player" --window 540x960 --data-dir "$data" --device "$out/phone.json" --script "$out/$name.jsonl" --log "$out/$name.log" \
      >"$out/$name.out" 2>&1; then
    echo "screenshots: $name: the player failed (see $out/$name.out and $out/$name.log)" >&2
    tail -n 5 "$out/$name.out" >&2 || true
    failed=1
    continue
  fi
  if ! "$shotcheck" "$out/$name.json" "$out/$name.png"; then
    echo "screenshots: $name: the screenshot check failed" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "screenshots: FAILED" >&2
  exit 1
fi
echo "screenshots: all ${#cases[@]} screenshots passed ($out)"
