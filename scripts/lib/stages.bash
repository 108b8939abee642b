# Stage timing for the build scripts, sourced by them.
#
#   stage <name> <command>...   runs the command and prints its wall time and
#                               the processor time it used (user and system).
#   quiet <command>...          runs the command without its standard output.
#
# The times go to the file QUILLMOOR_STAGE_TIMES names (the outermost script
# sets it), so scripts/test can print every stage of its sub-scripts in one
# table at its end. stage_summary prints that table.
if [[ -z "${QUILLMOOR_STAGE_TIMES:-}" ]]; then
  QUILLMOOR_STAGE_TIMES="$(mktemp "${TMPDIR:-/tmp}/quillmoor-stages-XXXXXX")"
  export QUILLMOOR_STAGE_TIMES
  QUILLMOOR_STAGE_OWNER=$$
fi

# Sets CPU to the processor seconds that the shell's finished children have
# used so far (user and system), from the second line of the `times` builtin,
# which must run in this shell itself ("0m1.250s 0m0.310s").
children_cpu() {
  times > "$QUILLMOOR_STAGE_TIMES.cpu"
  local user sys
  { read -r _; read -r user sys; } < "$QUILLMOOR_STAGE_TIMES.cpu"
  rm -f "$QUILLMOOR_STAGE_TIMES.cpu"
  CPU=$(( $(seconds_of "$user") + $(seconds_of "$sys") ))
}
# "12m3.456s" as whole seconds.
seconds_of() {
  local t="$1" minutes
  minutes="${t%%m*}"
  t="${t#*m}"
  echo $(( minutes * 60 + ${t%%.*} ))
}

stage() {
  local name="$1"; shift
  local start=$SECONDS rc=0 cpu_start
  children_cpu
  cpu_start=$CPU
  echo "== ${name}"
  "$@" || rc=$?
  children_cpu
  local took=$(( SECONDS - start )) cpu=$(( CPU - cpu_start ))
  local result="ok"
  (( rc == 0 )) || result="failed ($rc)"
  printf '%-34s %4d:%02d %8d  %s\n' "$name" $(( took / 60 )) $(( took % 60 )) "$cpu" "$result" \
    >> "$QUILLMOOR_STAGE_TIMES"
  echo "== ${name}: $(( took / 60 )) min $(( took % 60 )) s (processor ${cpu} s), ${result}"
  return "$rc"
}

# Runs a command with its standard output dropped (a configure step's report).
quiet() {
  "$@" >/dev/null
}

# Prints the stage times and, in the outermost script, removes their file.
stage_summary() {
  [[ -f "$QUILLMOOR_STAGE_TIMES" ]] || return 0
  if [[ "${QUILLMOOR_STAGE_OWNER:-}" == "$$" ]]; then
    echo
    printf '%-34s %7s %8s\n' "Stage" "wall" "cpu (s)"
    cat "$QUILLMOOR_STAGE_TIMES"
    local total=$(( SECONDS ))
    children_cpu
    printf '%-34s %4d:%02d %8d\n' "whole run" $(( total / 60 )) $(( total % 60 )) "$CPU"
    rm -f "$QUILLMOOR_STAGE_TIMES"
  fi
}
