#pragma once
// The texts taken from the game page that the login request sends back.

#include <string>

namespace yz {

struct LoginParameters {
  std::string playerName;
  std::string hashCode;
  std::string time;
  std::string nonKid;
  std::string idCard;
  std::string source;
  std::string regDate;
  std::string openTime;
  std::string isNewest;
  std::string stage;
  std::string client;
  std::string curVer;
  std::string clientUrl;
};

}  // namespace yz
