# Authenticode signing of the shipped programs (SHA-256, with Debian's osslsigncode):
# uninstall.exe before it is packed into the payload, setup.exe after its payload is
# embedded. Nothing is signed unless one of the two options is given.
#   -DSETUP_SIGN_PFX=key.pfx    signs with this key and certificate; the password is
#                               read from the environment variable SETUP_SIGN_PASSWORD
#                               when the programs are built (it is kept nowhere)
#   -DSETUP_SIGNATURES=folder   attaches signatures made before instead (setup.exe.sig,
#                               uninstall.exe.sig): how scripts/check-setup rebuilds a
#                               signed setup.exe
set(SETUP_SIGN_PFX "" CACHE FILEPATH "Sign uninstall.exe and setup.exe with this .pfx (password in SETUP_SIGN_PASSWORD)")
set(SETUP_SIGN_TIMESTAMP "" CACHE STRING "RFC 3161 time-stamping server for the signatures (optional)")
set(SETUP_SIGNATURES "" CACHE PATH "Attach the signatures in this folder instead of signing")
if(SETUP_SIGN_PFX AND SETUP_SIGNATURES)
  message(FATAL_ERROR "Give SETUP_SIGN_PFX or SETUP_SIGNATURES, not both")
endif()
if(SETUP_SIGN_PFX OR SETUP_SIGNATURES)
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
endif()

# sign_program(<target> <description>): signs the target's file in place once it is linked.
function(sign_program target description)
  set(sign ${CMAKE_SOURCE_DIR}/scripts/sign-program)
  if(SETUP_SIGN_PFX)
    set(how --pfx ${SETUP_SIGN_PFX} --description ${description})
    if(SETUP_SIGN_TIMESTAMP)
      list(APPEND how --timestamp ${SETUP_SIGN_TIMESTAMP})
    endif()
  elseif(SETUP_SIGNATURES)
    set(how --signature ${SETUP_SIGNATURES}/$<TARGET_FILE_NAME:${target}>.sig)
  else()
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD COMMAND ${sign} ${how} $<TARGET_FILE:${target}> VERBATIM)
  # Another key or signature in the same file signs again: the program is linked anew.
  if(SETUP_SIGN_PFX)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${SETUP_SIGN_PFX})
  else()
    file(GLOB signatures ${SETUP_SIGNATURES}/*.sig)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${signatures})
  endif()
endfunction()
