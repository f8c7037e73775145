# The largest input each fuzz target is given (libFuzzer's -max_len), in bytes. Each target
# returns early for anything larger, so the two must agree: a target slower than a thousand runs
# a second alone gets a smaller cap until it is faster.
fuzzMaxLen() {
  case "$1" in
    acv) echo 71680 ;;
    batch_settings) echo 65536 ;;
    collage_template) echo 2097153 ;;
    brush_definition) echo 65536 ;;
    cr3) echo 32768 ;;
    crop_ratios) echo 16385 ;;
    drop_payload) echo 65536 ;;
    exif_change) echo 8193 ;;
    frame_template) echo 65536 ;;
    gps_text) echo 4096 ;;
    gradient_data) echo 4096 ;;
    gradient_favorites) echo 16384 ;;
    grd) echo 4096 ;;
    image_bytes) echo 32768 ;;
    image_sizes) echo 16384 ;;
    image_file) echo 32768 ;;
    image_frames) echo 32769 ;;
    file_preview) echo 32768 ;;
    video_file) echo 2048 ;;
    instance_message) echo 262144 ;;
    json_file) echo 262144 ;;
    language_file) echo 65536 ;;
    writer_temporaries) echo 16384 ;;
    light_preset) echo 65536 ;;
    macro_reader) echo 65536 ;;
    macro_steps) echo 4097 ;;
    metadata_bytes) echo 32768 ;;
    metadata_file) echo 32768 ;;
    pathid) echo 65536 ;;
    property_pages) echo 16384 ;;
    project_container) echo 2097152 ;;
    project_reader) echo 2097152 ;;
    raw) echo 8193 ;;
    resource_bundle) echo 65536 ;;
    save_config) echo 4097 ;;
    shape_file) echo 131072 ;;
    shell_items) echo 65536 ;;
    theme_file) echo 65536 ;;
    tn_drop) echo 4096 ;;
    transform) echo 32768 ;;
    typed_json) echo 65536 ;;
    userset_store) echo 16384 ;;
    favorites_store) echo 16384 ;;
    config_store) echo 16384 ;;
    hald_image) echo 4097 ;;
    thumbnail_store) echo 32768 ;;
    object_map) echo 8193 ;;
    object_panels) echo 8193 ;;
    object_list) echo 65536 ;;
    object_paste) echo 65536 ;;
    svg_shape) echo 131072 ;;
    vector_shape) echo 65536 ;;
    image_vector) echo 131072 ;;
    level_map) echo 65536 ;;
    lut_dat) echo 4096 ;;
    lut_3dl) echo 8192 ;;
    icc_profile) echo 65536 ;;
    working_spaces) echo 65536 ;;
    camconst) echo 65536 ;;
    brush_strokes) echo 16384 ;;
    brush_records) echo 16384 ;;
    mask_clipboard) echo 65536 ;;
    mask_image) echo 65536 ;;
    tflite_model) echo 1048576 ;;
    *) echo 65536 ;;
  esac
}

# libFuzzer options of a target beyond the common ones, for the fuzzing runs and their
# measurement alike. Where one input in ten costs ten to thirty times the others (an overlay
# popup built, a raw picture developed, a picture saved and read again, a light preset or a
# drawing of many elements rendered), the scheduler gives each input a share of the runs that
# falls with its time: the slow paths are still mutated, and two to ten times as many runs
# reach as much code in the same time.
fuzzOptions() {
  case "$1" in
    raw|exif_change|object_map|object_panels|thumbnail_store|light_preset|svg_shape|object_paste)
      echo "-entropic_scale_per_exec_time=1" ;;
  esac
  return 0
}

# The fuzz targets built in <build folder>/fuzz, one a line, named without "fuzz_".
fuzzTargets() {
  local exe
  for exe in "$1"/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] && basename "$exe" | sed 's/^fuzz_//'
  done
  return 0
}
