# The largest input each fuzz target is given (libFuzzer's -max_len), in bytes. Each target
# returns early for anything larger, so the two must agree: a target slower than a thousand runs
# a second alone gets a smaller cap until it is faster.
fuzzMaxLen() {
  case "$1" in
    acv) echo 71680 ;;
    cr3) echo 131072 ;;
    drop_payload) echo 65536 ;;
    exif_change) echo 131137 ;;
    frame_template) echo 65536 ;;
    gradient_data) echo 16384 ;;
    image_bytes) echo 65536 ;;
    image_file) echo 65536 ;;
    instance_message) echo 262144 ;;
    json_file) echo 262144 ;;
    language_file) echo 65536 ;;
    macro_reader) echo 65536 ;;
    metadata_bytes) echo 262144 ;;
    metadata_file) echo 262144 ;;
    pathid) echo 65536 ;;
    project_container) echo 131072 ;;
    project_reader) echo 65536 ;;
    resource_bundle) echo 65536 ;;
    shape_file) echo 65536 ;;
    shell_items) echo 65536 ;;
    theme_file) echo 65536 ;;
    tn_drop) echo 16384 ;;
    typed_json) echo 65536 ;;
    *) echo 65536 ;;
  esac
}
