# Error capture, error reports, the report mailer and server messages
# (included by shell/CMakeLists.txt).
target_sources(shell PRIVATE
  HataYakala.cpp HataYakala.h
  MailSender.cpp MailSender.h
  SunucuMesajlari.cpp SunucuMesajlari.h
)
find_package(CURL REQUIRED)
target_link_libraries(shell PRIVATE CURL::libcurl)
