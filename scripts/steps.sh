# The step harness of the test scripts, sourced after setting step_prefix. `step NAME COMMAND...` runs one
# step, says how it went and how long it took, and counts it; `finish` ends the script with the line
# "N passed, N failed", non-zero when any step failed.
passed=0
failed=0
step() {
    local name=$1 start=$SECONDS
    shift
    echo "== $step_prefix: $name"
    if "$@"; then
        passed=$((passed + 1))
        echo "== $step_prefix: $name passed ($((SECONDS - start)) s)"
    else
        failed=$((failed + 1))
        echo "== $step_prefix: $name FAILED ($((SECONDS - start)) s)"
    fi
}
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}
