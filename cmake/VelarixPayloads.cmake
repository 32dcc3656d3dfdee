# The installer's payloads: ZIP archives packed at build time by velarix3-mkpayload and compiled,
# uncompressed, into the Qt resource library velarix_payloads as ":/TYPE_ZIP_FILE/<name>".

# velarix_system_mode(<variable> <constant>)
# Sets the variable to the octal value of the constant in system/SystemModes.h, the modes that the
# writers give what root places in the system's folders, so that the payloads carry the same.
function(velarix_system_mode variable constant)
  set(header ${PROJECT_SOURCE_DIR}/system/SystemModes.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${header})
  file(STRINGS ${header} line REGEX "^constexpr mode_t ${constant} = 0[0-7]+;$")
  string(REGEX MATCH "0[0-7]+" mode "${line}")
  if(NOT mode)
    message(FATAL_ERROR "system/SystemModes.h has no line \"constexpr mode_t ${constant} = 0NNN;\"")
  endif()
  set(${variable} ${mode} PARENT_SCOPE)
endfunction()

# velarix_payload(<name> <mode> <entry> <source> [<mode> <entry> <source> ...])
# Packs each source under its entry name with the octal permission mode. A source that names a
# target is that program with its debug information stripped.
function(velarix_payload name)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/payloads)
  set(output ${folder}/${name}.zip)
  set(arguments)
  set(depends velarix3-mkpayload)
  while(ARGN)
    list(POP_FRONT ARGN mode entry source)
    if(TARGET ${source})
      set(stripped ${folder}/stripped/${source})
      add_custom_command(OUTPUT ${stripped}
          COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}/stripped
          COMMAND ${CMAKE_OBJCOPY} --strip-debug $<TARGET_FILE:${source}> ${stripped}
          DEPENDS ${source} VERBATIM)
      set(source ${stripped})
    endif()
    list(APPEND arguments ${mode} ${entry} ${source})
    list(APPEND depends ${source})
  endwhile()
  add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -E rm -f ${output}
      COMMAND velarix3-mkpayload ${output} ${arguments}
      DEPENDS ${depends} VERBATIM)
  set_source_files_properties(${output} PROPERTIES QT_RESOURCE_ALIAS TYPE_ZIP_FILE/${name})
  set_property(GLOBAL APPEND PROPERTY VELARIX_PAYLOAD_FILES ${output})
endfunction()

# velarix_payload_library(<extra resource files...>)
# The library of every payload packed so far and the extra files (given their aliases).
function(velarix_payload_library)
  get_property(payloads GLOBAL PROPERTY VELARIX_PAYLOAD_FILES)
  add_library(velarix_payloads STATIC)
  qt_add_resources(velarix_payloads velarix_payloads PREFIX / BIG_RESOURCES OPTIONS --no-compress
                   FILES ${payloads} ${ARGN})
endfunction()
