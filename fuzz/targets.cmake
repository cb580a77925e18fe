# grovane_fuzz_target(NAME SOURCE LIBRARIES...), one line per fuzz target.
if(TARGET grovane_vst2_effect) # not in 32-bit Windows builds
  grovane_fuzz_target(vst2_dispatch_fuzz vst2_dispatch_fuzz.cpp grovane_vst2_effect)
endif()
grovane_fuzz_target(state_chunk_fuzz state_chunk_fuzz.cpp grovane_core)
grovane_fuzz_target(png_memory_fuzz png_memory_fuzz.cpp grovane_raster)
grovane_fuzz_target(wav_reader_fuzz wav_reader_fuzz.cpp grovane_wav)
if(TARGET grovane_rtas_effect AND NOT WIN32) # needs the stand-in host libraries beside it
  grovane_fuzz_target(rtas_chunk_fuzz rtas_chunk_fuzz.cpp grovane_rtas_effect)
endif()
grovane_fuzz_target(aax_entry_fuzz aax_entry_fuzz.cpp grovane_aax_effect)
grovane_fuzz_target(text_walk_fuzz text_walk_fuzz.cpp grovane_raster)
if(TARGET grovane_lv2_effect) # Linux only
  grovane_fuzz_target(lv2_state_fuzz lv2_state_fuzz.cpp grovane_lv2_effect)
endif()
