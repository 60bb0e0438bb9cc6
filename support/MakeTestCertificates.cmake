# Makes the tests' throw-away certificate authority in DIR, and a server certificate it signs for
# 127.0.0.1 and localhost, with the openssl command. The build runs it once; every test copies the
# files instead of running openssl three times in its own process.
file(MAKE_DIRECTORY ${DIR})

function(openssl)
  execute_process(COMMAND openssl ${ARGN} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE result ERROR_VARIABLE error
                  OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed: ${error}")
  endif()
endfunction()

# Ten years: a build folder kept for a while must not fail its TLS tests for an expired authority.
set(ec_key -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes)
openssl(req -x509 ${ec_key} -keyout ca.key -out ca.pem -days 3650 -subj "/CN=Quorvel test CA"
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
openssl(req ${ec_key} -keyout server.key -out server.csr -subj "/CN=localhost")
file(WRITE ${DIR}/server.ext "basicConstraints=CA:FALSE\n"
                             "keyUsage=critical,digitalSignature,keyEncipherment\n"
                             "extendedKeyUsage=serverAuth\n"
                             "subjectAltName=IP:127.0.0.1,DNS:localhost\n")
openssl(x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 3650
        -extfile server.ext)
