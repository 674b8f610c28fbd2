# The windows of error capture, server messages and the quick customer
# panel's subsystem (included by shell/ui/CMakeLists.txt).
target_sources(shell_ui PRIVATE
  Hata.cpp Hata.h
  HataAciklama.cpp HataAciklama.h
  HataYakalayanUygulama.cpp HataYakalayanUygulama.h
  Bildirim.cpp Bildirim.h
  SunucuMesajlariEklentisi.cpp SunucuMesajlariEklentisi.h
  HizliCariEklentisi.cpp HizliCariEklentisi.h
  PopupMessage.cpp PopupMessage.h
)
